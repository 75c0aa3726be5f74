/*
 * Walks a folder tree with a stack of pending folders and gathers the image files. The starting
 * folder and each entry pass the import filter, and one failed listing ends the walk with that
 * error instead of a partial list. The final sort makes the result independent of the visiting
 * order.
 */
#include "utils/image_folder_walk.h"

#include <algorithm>
#include <vector>

#include "utils/drop_import_paths.h"
#include "utils/import_path_filter.h"

AppFsResult<QStringList> collectImagePathsInDirectory(const QString& folder) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  QStringList images;
  // An explicit stack: folder trees can be deeper than the call stack is comfortable with.
  std::vector<QString> pending{folder};
  while (!pending.empty()) {
    const QString current = std::move(pending.back());
    pending.pop_back();
    // A folder that vanished after it was queued is passed over here, not reported as an error.
    if (!fileSystem.isDirectory(current) ||
        shouldSkipPathForUserFolderImport(current)) {
      continue;
    }
    auto entries = fileSystem.listDirectory(current);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const AppDirEntry& entry : *entries) {
      if (shouldSkipPathForUserFolderImport(entry.path)) continue;
      if (entry.type == AppEntryType::Directory) {
        pending.push_back(entry.path);
      } else if (entry.type == AppEntryType::File &&
                 imageImportExtensions().contains(importPathExtension(entry.path))) {
        images << entry.path;
      }
    }
  }
  std::sort(images.begin(), images.end());
  return images;
}
