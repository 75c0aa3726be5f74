// The photo folder's watch on Linux inotify: only the folder itself, never its subfolders. A file counts as
// created once it is complete: closed after writing when it was created since the watch began, or moved in
// from elsewhere. A file moved out counts as deleted, a rename inside the folder as moved, and a file
// written again after the watch began as modified. Folders and paths holding ".vexilo_cache" are left out.
#pragma once

#include "pick_photo/controller/pp_folder_watch.h"

class APP_EXPORT PpInotifyFolderWatcher final : public PpFolderWatcher {
 public:
  std::unique_ptr<PpFolderSubscription> watch(const QString& folder, Handler handler) override;
};
