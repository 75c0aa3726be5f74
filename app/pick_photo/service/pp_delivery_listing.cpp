/*
 * Reads an open delivery folder through its descriptor, filters and sorts the entries, and cuts
 * pages out of the result by index.
 */
#include "pick_photo/service/pp_delivery_listing.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "pick_photo/service/pp_delivery_path.h"
#include "pick_photo/service/pp_query_values.h"
#include "utils/import_path_filter.h"

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::int64_t modifiedMs(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

bool listedBefore(const PpDeliveryListItem& a, const PpDeliveryListItem& b) {
  if (a.isDir != b.isDir) return a.isDir;
  return a.name.toLower() < b.name.toLower();
}

}  // namespace

PpDeliveryPaging PpDeliveryPaging::fromQuery(const QMap<QString, QString>& query) {
  PpDeliveryPaging paging;
  paging.offset = std::max<std::int64_t>(0, ppQueryInteger(query, QStringLiteral("offset")).value_or(0));
  const std::int64_t limit = ppQueryInteger(query, QStringLiteral("limit")).value_or(kDefaultLimit);
  // A limit of 500 becomes 200, while 0 or -5 becomes the default 80.
  paging.limit = limit < 1 ? kDefaultLimit : std::min(limit, kMaxLimit);
  return paging;
}

std::vector<PpDeliveryListItem> PpDeliveryPaging::page(const std::vector<PpDeliveryListItem>& all) const {
  const auto total = static_cast<std::int64_t>(all.size());
  // Also keeps the iterators below in range. With 200 items, offset 160 and limit 80, the end is
  // 200 and 40 items come back.
  if (offset >= total) return {};
  const std::int64_t end = std::min(total, offset + limit);
  return {all.begin() + offset, all.begin() + end};
}

std::vector<PpDeliveryListItem> ppReadDeliveryFolder(const PpDeliveryEntry& folder) {
  std::vector<PpDeliveryListItem> items;
  // The stream owns a duplicate, so the entry keeps its own descriptor.
  const int fd = ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return items;
  // From here closedir also closes `fd`; only when fdopendir fails must it be closed by hand. A
  // duplicate shares its read position with the original, hence the rewind: without it a second
  // listing would start where the first stopped.
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return items;
  }
  ::rewinddir(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == u"." || name == u"..") continue;
    if (shouldSkipPathForUserFolderImport(folder.path() + u'/' + name)) continue;
    struct stat status {};
    // Reports a symbolic link as itself, not its target, so links fail both type tests below.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Links, devices, sockets and pipes are not delivered.
    const bool isDir = S_ISDIR(status.st_mode);
    if (!isDir && !S_ISREG(status.st_mode)) continue;
    items.push_back({name, isDir, isDir ? 0 : static_cast<std::int64_t>(status.st_size), modifiedMs(status)});
  }
  std::sort(items.begin(), items.end(), listedBefore);
  return items;
}
