#include "utils/safe_directory_walk.h"

#include "utils/import_path_filter.h"

QCoro::AsyncGenerator<AppDirEntry> safeDirectoryEntities(QString folder) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.isDirectory(folder) || shouldSkipPathForUserFolderImport(folder)) co_return;
  // A folder that cannot be listed ends its part of the walk quietly.
  AppFsResult<std::vector<AppDirEntry>> entries = fileSystem.listDirectory(folder);
  if (!entries) co_return;
  for (AppDirEntry& entry : *entries) {
    if (shouldSkipPathForUserFolderImport(entry.path)) continue;
    const bool descend = entry.type == AppEntryType::Directory;
    const QString path = entry.path;
    co_yield entry;
    if (!descend) continue;
    auto below = safeDirectoryEntities(path);
    for (auto it = co_await below.begin(), end = below.end(); it != end; co_await ++it) co_yield *it;
  }
}
