/*
 * Turns a root and a relative path into an open descriptor of a file or folder below that root.
 * The path is first checked as text, then opened against the canonical root, through openat2 or,
 * when the kernel answers ENOSYS or the caller asks for it, by a walk over the components. Both
 * ways report failure through errno, which errorOf turns into BadPath or NotFound. The kind is
 * judged by fstat on the opened descriptor, and the entry returned owns that descriptor until it
 * is moved from, released or destroyed.
 */
#include "pick_photo/service/pp_delivery_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "utils/unique_fd.h"

namespace pp_delivery_path {

std::optional<QString> resolveLexically(const QString& root, const QString& rel) {
  // A NUL would end the name the system opens short of the one checked here.
  for (const QChar c : rel)
    if (c.category() == QChar::Other_Control) return std::nullopt;
  const QString normalisedRoot = QDir::cleanPath(QDir(root).absolutePath());
  if (rel.isEmpty() || rel == u"/") return normalisedRoot;
  // Only the ".." check splits on the backslash too; on Linux it is otherwise an ordinary
  // character of a name.
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  // Refused before cleanPath, which would fold "a/../b" into "b" and hide the component.
  for (const QString& component : rel.split(separators))
    if (component == u"..") return std::nullopt;
  // A rel with a leading slash counts as absolute: under the root "/srv/out", "/srv/out/a.jpg"
  // passes and "/a.jpg" is refused below.
  const QString joined = rel.startsWith(u'/') ? rel : normalisedRoot + u'/' + rel;
  const QString candidate = QDir::cleanPath(joined);
  // The slash added to the root keeps "/srv/out2" from passing as a path under "/srv/out"; the
  // root "/" already ends in one.
  if (candidate == normalisedRoot || candidate.startsWith(normalisedRoot == u"/" ? normalisedRoot : normalisedRoot + u'/'))
    return candidate;
  return std::nullopt;
}

}  // namespace pp_delivery_path

namespace {

std::optional<QString> canonical(const QString& path) {
  char resolved[PATH_MAX];
  if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr) return std::nullopt;
  return QFile::decodeName(resolved);
}

// The kernel refuses any link and any escape itself (Linux 5.6 and later).
int openBeneath(int rootFd, const QByteArray& relative, int flags) {
  // Zeroed, because openat2 refuses a non-zero mode without O_CREAT.
  open_how how{};
  how.flags = static_cast<__u64>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how));
}

// Older kernels: the path must lie under the root after resolution and no component below it may be a link.
int openByWalk(const QString& root, const QString& relative, int flags) {
  QString walked = root;
  for (const QString& component : relative.split(u'/', Qt::SkipEmptyParts)) {
    // relativeFilePath gives "." for the root itself.
    if (component == u".") continue;
    walked += u'/' + component;
    struct stat link {};
    if (::lstat(QFile::encodeName(walked).constData(), &link) != 0) return -1;
    if (S_ISLNK(link.st_mode)) {
      // ELOOP here and EXDEV below are the codes openat2 gives for a link and an escape, so
      // errorOf serves both ways.
      errno = ELOOP;
      return -1;
    }
  }
  const std::optional<QString> real = canonical(walked);
  if (!real || (*real != root && !real->startsWith(root + u'/'))) {
    errno = EXDEV;
    return -1;
  }
  return ::open(QFile::encodeName(*real).constData(), flags | O_NOFOLLOW);
}

PpDeliveryOpenError errorOf(int error) {
  return error == ELOOP || error == EXDEV ? PpDeliveryOpenError::BadPath : PpDeliveryOpenError::NotFound;
}

}  // namespace

PpDeliveryEntry::PpDeliveryEntry(PpDeliveryEntry&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _status(other._status), _path(std::move(other._path)) {}

PpDeliveryEntry& PpDeliveryEntry::operator=(PpDeliveryEntry&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were overwritten unclosed.
    if (_fd >= 0) ::close(_fd);
    _fd = std::exchange(other._fd, -1);
    _status = other._status;
    _path = std::move(other._path);
  }
  return *this;
}

PpDeliveryEntry::~PpDeliveryEntry() {
  if (_fd >= 0) ::close(_fd);
}

std::expected<PpDeliveryEntry, PpDeliveryOpenError> PpDeliveryEntry::open(const QString& root, const QString& rel,
                                                                          Kind kind, Way way) {
  // Links in the root's own path are resolved here; those below it are refused.
  const std::optional<QString> realRoot = canonical(root);
  if (!realRoot) return std::unexpected(PpDeliveryOpenError::NotFound);
  const std::optional<QString> candidate = pp_delivery_path::resolveLexically(*realRoot, rel);
  if (!candidate) return std::unexpected(PpDeliveryOpenError::BadPath);
  const QString relative = QDir(*realRoot).relativeFilePath(*candidate);
  // Non-blocking, so that a FIFO in the folder cannot hold the open.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (kind == Kind::Folder ? O_DIRECTORY : 0);

  const UniqueFd rootFd(::open(QFile::encodeName(*realRoot).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.get() < 0) return std::unexpected(PpDeliveryOpenError::NotFound);
  int fd = -1;
  if (way == Way::KernelBeneath) fd = openBeneath(rootFd.get(), QFile::encodeName(relative), flags);
  // Only ENOSYS falls back to the walk; any other refusal by openat2 stands.
  if (way == Way::ComponentWalk || (fd < 0 && errno == ENOSYS)) fd = openByWalk(*realRoot, relative, flags);
  if (fd < 0) return std::unexpected(errorOf(errno));
  UniqueFd opened(fd);

  struct stat status {};
  if (::fstat(opened.get(), &status) != 0) return std::unexpected(PpDeliveryOpenError::NotFound);
  // A FIFO opened as a File gets this far and is turned away here.
  const bool rightKind = kind == Kind::Folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
  if (!rightKind) return std::unexpected(PpDeliveryOpenError::NotFound);
  return PpDeliveryEntry(opened.release(), status, *candidate);
}
