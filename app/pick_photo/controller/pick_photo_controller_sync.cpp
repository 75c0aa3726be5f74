// What a browser's change brings to the open page: fresh settings, the phase, or one photo's marks.
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "pick_photo/service/pp_pick_remote_sync.h"

void PickPhotoController::_onRemoteSync(const QVariant& value) {
  if (!value.canConvert<PpPickRemoteSyncPayload>()) return;
  const auto payload = value.value<PpPickRemoteSyncPayload>();
  // Changes to other projects are dropped, as is anything that comes after the page closed.
  if (payload.projectId != _project.id || _closed) return;
  _start(_applyRemoteSync(payload));
}

// The payload is taken by value because the coroutine can still be running after _onRemoteSync has
// returned.
QCoro::Task<> PickPhotoController::_applyRemoteSync(PpPickRemoteSyncPayload payload) {
  const WorkTicket ticket = _work.ticket();
  const auto repositories = _repositories;
  if (payload.refreshSettings || payload.refreshPhase) {
    auto reading = repositories->projects.getProject(_project.id);
    const std::optional<PpProject> fresh = co_await reading;
    if (!ticket) co_return;
    // If the project is no longer found, the page keeps the one it holds.
    if (fresh) _project = *fresh;
    if (payload.refreshSettings) {
      auto settling = _readSettingsAndPackages(true);
      co_await settling;
      if (!ticket) co_return;
      _notify();
    } else if (!payload.imageDbId) {
      _notify();
    }
  }
  if (!payload.imageDbId) co_return;
  auto reading = repositories->images.getImageById(*payload.imageDbId);
  const std::optional<PpImage> image = co_await reading;
  // The photo must still belong to this project and be held by the page; a change never adds one
  // here.
  if (!ticket || !image || image->projectId != _project.id || !_photoWithId(image->id)) co_return;
  auto checking = _checkedRetouchedPath(image->id, image->retouchedPath);
  const std::optional<QString> retouched = co_await checking;
  if (!ticket) co_return;
  // Searched for only now, because the list may have changed during the path check.
  LocalPhoto* photo = _photoWithId(image->id);
  if (!photo) co_return;
  // Compared before the field is overwritten below, otherwise the difference would be lost.
  const bool recommendationChanged = photo->recommended != image->recommended;
  photo->status = image->status;
  photo->stars = image->stars;
  photo->flag = image->flag;
  photo->recommended = image->recommended;
  photo->tags = image->tags;
  photo->remark = image->remark;
  photo->retouchedPath = retouched;
  // A row without a usable size leaves the dimensions already held as they are.
  if (image->width > 0 && image->height > 0) {
    photo->width = static_cast<double>(image->width);
    photo->height = static_cast<double>(image->height);
  }
  // With pin-first on, a changed recommendation can move the photo, so the list is ordered again.
  // Other marks leave the order alone.
  if (_isPinFirst() && recommendationChanged) {
    applyPhotoListOrdering();
  } else {
    _notify();
  }
}
