/*
 * Collects image paths from an asynchronous folder walk. Files are chosen by extension alone
 * without being opened, and the list is not sorted.
 */
#include "inpaint/page/ip_folder_images.h"

#include "utils/drop_import_paths.h"
#include "utils/safe_directory_walk.h"

QCoro::Task<QStringList> ipFolderImagePaths(QString folder) {
  QStringList paths;
  auto walk = safeDirectoryEntities(std::move(folder));
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    const AppDirEntry& entry = *it;
    if (entry.type == AppEntryType::File && imageImportExtensions().contains(importPathExtension(entry.path)))
      paths.append(entry.path);
  }
  co_return paths;
}
