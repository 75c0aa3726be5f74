// The folder watch of the open page: files that appear in the photo folder join the project, files that
// go leave it.
#include <QDir>
#include <QFileInfo>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"

namespace {

bool isPickImageFile(const QString& path) {
  const QString extension = path.mid(path.lastIndexOf(u'.') + 1).toLower();
  return extension == u"jpg" || extension == u"jpeg" || extension == u"png";
}

}  // namespace

void PickPhotoController::_startFolderWatch() {
  _folderWatch.reset();
  if (_closed) return;
  // The photos' paths are normalised: so must be the paths the watch reports.
  _folderWatch = _watcher.watch(QDir::cleanPath(_project.path), [this](const PpFolderEvent& event) {
    _onFolderEvent({event.kind, QDir::cleanPath(event.path)});
  });
}

void PickPhotoController::_onFolderEvent(const PpFolderEvent& event) {
  if (event.path.contains(QStringLiteral(".vexilo_cache"))) return;
  switch (event.kind) {
    case PpFolderEventKind::Created:
    case PpFolderEventKind::Modified:
      if (QFileInfo(event.path).isFile() && isPickImageFile(event.path)) _start(_addWatchedFile(event.path, event.kind));
      break;
    case PpFolderEventKind::Deleted:
      _start(_removeWatchedFile(event.path));
      break;
    case PpFolderEventKind::Moved:
      break;
  }
}

QCoro::Task<> PickPhotoController::_addWatchedFile(QString path, PpFolderEventKind kind) {
  const WorkTicket ticket = _work.ticket();
  if (_closed) co_return;
  if (!_pickOnly.isEmpty() && !_pickOnly.contains(QDir::cleanPath(path))) co_return;
  if (_photoWithPath(path) || kind != PpFolderEventKind::Created) co_return;
  const PhotoAddition addition(*this);
  auto sizing = _sizeOrDefault(path);
  const QSize size = co_await sizing;
  if (!ticket) co_return;
  // Another event for the same file may have added it while the size was read.
  if (_photoWithPath(path)) co_return;
  const auto repositories = _repositories;
  PpImage image = _newImage(path, size, _clock->now().toMSecsSinceEpoch());
  auto inserting = repositories->images.insertImage(image);
  image.id = co_await inserting;
  if (!ticket.ownerAlive()) co_return;
  _photos.push_back(std::make_unique<LocalPhoto>(LocalPhoto::fromImage(image)));
  _totalCount = static_cast<int>(_photos.size());
  applyPhotoListOrdering();
  _server.afterProjectStructureChange(_project.id);
}

QCoro::Task<> PickPhotoController::_removeWatchedFile(QString path) {
  const WorkTicket ticket = _work.ticket();
  const LocalPhoto* photo = _photoWithPath(path);
  if (!photo) co_return;
  const std::int64_t imageId = photo->imageId;
  const auto repositories = _repositories;
  auto deleting = repositories->images.deleteImage(imageId);
  co_await deleting;
  if (!ticket.ownerAlive()) co_return;
  // A second notice of the same deletion finds the photo gone.
  if (std::erase_if(_photos, [imageId](const auto& held) { return held->imageId == imageId; }) == 0) co_return;
  _totalCount = std::max(0, _totalCount - 1);
  ++_masonryEpoch;
  _notify();
  _server.afterProjectStructureChange(_project.id);
}
