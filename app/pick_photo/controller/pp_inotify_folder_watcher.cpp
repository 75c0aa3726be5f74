/*
 * Turns raw inotify events of one folder into the page's folder events. watch opens the descriptor
 * and gives it to a subscription, whose socket notifier calls _readEvents when data is waiting.
 * That method drains the queue into a batch, translates the batch in order and only then calls the
 * handler. The set of created names carries over between batches, because a file's creation and
 * its closing can arrive far apart.
 */
#include "pick_photo/controller/pp_inotify_folder_watcher.h"

#include <QDebug>
#include <QSet>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// IN_CREATE is watched only to remember new names; IN_CLOSE_WRITE is what shows that the content
// is complete.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct RawEvent {
  std::uint32_t mask = 0;
  std::uint32_t cookie = 0;
  QString name;
};

class InotifySubscription final : public PpFolderSubscription {
 public:
  InotifySubscription(int fd, QString folder, PpFolderWatcher::Handler handler)
      : _fd(fd), _folder(std::move(folder)), _handler(std::move(handler)), _notifier(fd, QSocketNotifier::Read) {
    QObject::connect(&_notifier, &QSocketNotifier::activated, [this] { _readEvents(); });
  }
  ~InotifySubscription() override {
    // The notifier is switched off before the descriptor closes, so Qt does not go on watching a
    // closed or reused number.
    _notifier.setEnabled(false);
    ::close(_fd);
  }

 private:
  // Reads until the queue is empty, so that both halves of a rename already waiting there land in
  // the same batch.
  std::vector<RawEvent> _drain() const {
    std::vector<RawEvent> events;
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
      const ssize_t length = ::read(_fd, buffer.data(), buffer.size());
      if (length <= 0) break;  // EAGAIN: nothing more for now
      for (ssize_t offset = 0; offset < length;) {
        inotify_event header;
        std::memcpy(&header, buffer.data() + offset, sizeof header);
        const char* name = buffer.data() + offset + sizeof(inotify_event);
        events.push_back({header.mask, header.cookie, header.len > 0 ? QString::fromLocal8Bit(name) : QString()});
        // The length includes the padding after the name. With a 16-byte header and a short name
        // padded to 16, the next event starts 32 bytes on.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + header.len);
      }
    }
    return events;
  }

  // A move out answered by a move in of the same cookie is a rename inside the folder.
  static std::optional<std::size_t> partnerOf(const std::vector<RawEvent>& events, std::size_t from) {
    // The search looks forward only, since the kernel queues the move out ahead of its move in.
    for (std::size_t i = from + 1; i < events.size(); ++i)
      if ((events[i].mask & IN_MOVED_TO) && events[i].cookie == events[from].cookie) return i;
    return std::nullopt;
  }

  void _readEvents() {
    const std::vector<RawEvent> events = _drain();
    // Holds the positions of moves in that were already reported as part of a rename, so they are
    // not reported again as new files.
    QSet<std::size_t> renamedTo;
    std::vector<PpFolderEvent> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const RawEvent& event = events[i];
      if ((event.mask & IN_ISDIR) || event.name.isEmpty() || event.name.contains(QStringLiteral(".vexilo_cache"))) continue;
      const QString path = _folder + u'/' + event.name;
      // Nothing is sent yet: the file may still be empty. Its name waits in _created until it is
      // closed.
      if (event.mask & IN_CREATE) {
        _created.insert(event.name);
      } else if (event.mask & IN_CLOSE_WRITE) {
        // remove tells whether the name was waiting. The first close of a new file therefore gives
        // Created, and a later rewrite gives Modified.
        const bool isNew = _created.remove(event.name);
        out.push_back({isNew ? PpFolderEventKind::Created : PpFolderEventKind::Modified, path});
      } else if (event.mask & IN_DELETE) {
        // Forgetting the name keeps a stale entry from marking a later file of that name as new.
        _created.remove(event.name);
        out.push_back({PpFolderEventKind::Deleted, path});
      } else if (event.mask & IN_MOVED_FROM) {
        _created.remove(event.name);
        const std::optional<std::size_t> partner = partnerOf(events, i);
        if (partner) renamedTo.insert(*partner);
        out.push_back({partner ? PpFolderEventKind::Moved : PpFolderEventKind::Deleted, path});
      } else if ((event.mask & IN_MOVED_TO) && !renamedTo.contains(i)) {
        out.push_back({PpFolderEventKind::Created, path});
      }
    }
    // The handler may drop this subscription: it is copied first.
    const PpFolderWatcher::Handler handler = _handler;
    for (const PpFolderEvent& event : out) handler(event);
  }

  int _fd;
  QString _folder;
  PpFolderWatcher::Handler _handler;
  QSocketNotifier _notifier;
  QSet<QString> _created;  // created since the watch began and not yet closed after writing
};

}  // namespace

std::unique_ptr<PpFolderSubscription> PpInotifyFolderWatcher::watch(const QString& folder, Handler handler) {
  // Non-blocking mode lets the last read in _drain return at once; a blocking one would hold the
  // thread when the queue is empty.
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    qWarning().noquote() << QStringLiteral("选片文件夹监听失败: ") + QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  // IN_ONLYDIR makes the call fail when the path is not a folder.
  if (::inotify_add_watch(fd, folder.toLocal8Bit().constData(), kWatchedEvents | IN_ONLYDIR) < 0) {
    // The message is built before the descriptor is closed, as close may change errno.
    qWarning().noquote() << QStringLiteral("选片文件夹监听失败: ") + folder + QStringLiteral(": ") +
                                QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  // From here the subscription owns the descriptor and closes it in its destructor.
  return std::make_unique<InotifySubscription>(fd, folder, std::move(handler));
}
