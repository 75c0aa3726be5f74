// The photo selection of the not-yet-clustered view and the removal of selected photos.
#include <QPointer>

#include <exception>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_photo_selection.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/controller/fc_uncluster_repositories.h"
#include "service/error_format.h"
#include "utils/view_util.h"

void FcUnclusterController::toggleSelection(std::int64_t imageId, int position, const std::vector<ImageModel>& images,
                                            bool isMultiSelect, bool isRange) {
  fcClickPhoto(_selectedImageIds, _lastSelectedIndex, imageId, position, images, isMultiSelect, isRange);
  Q_EMIT changed();
}

void FcUnclusterController::selectAllImages(const std::vector<ImageModel>& images) {
  fcSelectAllPhotos(_selectedImageIds, _lastSelectedIndex, images);
  Q_EMIT changed();
}

void FcUnclusterController::clearSelection() {
  _selectedImageIds.clear();
  _lastSelectedIndex.reset();
  Q_EMIT changed();
}

QCoro::Task<> FcUnclusterController::deleteSelectedImages(std::vector<ImageModel> images) {
  if (_selectedImageIds.empty()) co_return;
  std::vector<std::int64_t> ids;
  for (const ImageModel& image : images) {
    if (_selectedImageIds.contains(image.id)) ids.push_back(image.id);
  }
  QPointer<FcUnclusterController> self(this);
  const std::shared_ptr<ViewUtil> view = _view;
  try {
    auto deleting = _deleteAndAnnounce(std::move(ids));
    co_await deleting;
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("删除照片失败: ") + QString::fromUtf8(error.what()));
    view->showInfoBar(InfoBarOptions{.content = QString::fromUtf8("删除照片时发生错误: ") + formatUserError(error),
                                     .title = QString::fromUtf8("删除失败"),
                                     .severity = InfoBarSeverity::Error,
                                     .seconds = std::nullopt});
  }
}

QCoro::Task<> FcUnclusterController::_deleteAndAnnounce(std::vector<std::int64_t> imageIds) {
  QPointer<FcUnclusterController> self(this);
  const std::shared_ptr<Repositories> repositories = _repositories;
  const std::int64_t projectId = _project.id;
  EventBus& events = _events;
  if (!imageIds.empty()) {
    auto deleting = repositories->images.deleteImages(std::move(imageIds));
    co_await deleting;
  }
  // The rows are gone from the view's list, so the selection goes with them.
  if (self) {
    _selectedImageIds.clear();
    _lastSelectedIndex.reset();
  }
  auto counting = repositories->projects.updateProjectStats(projectId);
  co_await counting;
  events.emit(QString::fromLatin1(fc_events::kImagesDeleted), QVariant::fromValue<qint64>(projectId));
  if (self) Q_EMIT changed();
}
