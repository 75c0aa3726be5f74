// Photo import from the system's pickers: chosen files, or the photos of a chosen folder and its
// sub-folders.
#include <QPointer>

#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/service/fc_unreadable_photos.h"
#include "utils/app_file_system.h"
#include "utils/drop_import_paths.h"
#include "utils/import_path_filter.h"
#include "utils/safe_directory_walk.h"

FilePickerTypeGroup FcUnclusterController::photoTypeGroup() {
  return FilePickerTypeGroup{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}

QCoro::Task<> FcUnclusterController::selectPhotos() {
  QPointer<FcUnclusterController> self(this);
  const auto pickFiles = _pickers.pickFiles;
  auto picking = pickFiles(photoTypeGroup());
  QStringList files = co_await picking;
  if (!self || files.isEmpty()) co_return;
  auto importing = _importImages(std::move(files));
  co_await importing;
}

QCoro::Task<> FcUnclusterController::selectFolder() {
  QPointer<FcUnclusterController> self(this);
  const auto pickFolder = _pickers.pickFolder;
  auto picking = pickFolder();
  const std::optional<QString> folder = co_await picking;
  if (!self || !folder || folder->isEmpty() || !AppFileSystem::current().isDirectory(*folder)) co_return;
  auto importing = _importFromFolder(*folder);
  co_await importing;
}

void FcUnclusterController::reportFolderWithoutPhotos() { _warn(*_view, fcNoImportablePhotosMessage()); }

QCoro::Task<> FcUnclusterController::_importFromFolder(QString folder) {
  QPointer<FcUnclusterController> self(this);
  const ImportExtensions& extensions = imageImportExtensions();
  QStringList files;
  // A failing walk leaves this loop with its error: nothing is imported.
  auto walk = safeDirectoryEntities(std::move(folder));
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    const AppDirEntry& entry = *it;
    if (entry.type != AppEntryType::File || shouldSkipPathForUserFolderImport(entry.path)) continue;
    if (extensions.contains(importPathExtension(entry.path))) files << entry.path;
  }
  if (!self) co_return;
  if (files.isEmpty()) {
    reportFolderWithoutPhotos();
    co_return;
  }
  auto importing = _importImages(std::move(files));
  co_await importing;
}
