/*
 * Builds sets of callbacks that hold the controller by a guarded pointer, so they may be kept
 * after it is gone. The controls work on copies of photos, so most changes first find the
 * controller's own photo by its image id and are then applied to that one. With the controller or
 * the photo gone, such a change does nothing.
 */
#include "pick_photo/page/marking/pp_controller_marking_seams.h"

#include "pick_photo/controller/pick_photo_controller.h"

namespace {

// Walks the list and takes the first photo with the copy's id; the controller keeps ownership of
// what is returned.
LocalPhoto* ownPhoto(const QPointer<PickPhotoController>& controller, const LocalPhoto& copy) {
  if (!controller) return nullptr;
  for (const auto& photo : controller->photos())
    if (photo->imageId == copy.imageId) return photo.get();
  return nullptr;
}

}  // namespace

PpMarkingSeams ppMarkingSeamsOver(PickPhotoController& controller,
                                  std::function<QCoro::Task<bool>(QString, QString)> confirm) {
  QPointer<PickPhotoController> held(&controller);
  PpMarkingSeams seams;
  seams.state = [held] {
    // Without a controller the reader still gets a state, the default one.
    if (!held) return PpMarkingState{};
    return PpMarkingState{.pickMode = held->pickMode(), .passMode = held->isPassMode(),
                          .pickPhase = held->project().pickPhase};
  };
  seams.check = [held](const LocalPhoto& copy) {
    if (LocalPhoto* photo = ownPhoto(held, copy)) held->check(*photo);
  };
  seams.updateStars = [held](const LocalPhoto& copy, int stars) {
    if (LocalPhoto* photo = ownPhoto(held, copy)) held->updateStars(*photo, stars);
  };
  seams.updateFlag = [held](const LocalPhoto& copy, int flag) {
    if (LocalPhoto* photo = ownPhoto(held, copy)) held->updateFlag(*photo, flag);
  };
  seams.markRemoving = [held](const LocalPhoto& copy) {
    // Goes by path without looking the photo up, so here the photo's presence in the list is not
    // checked.
    if (held) held->markRemovalPending(copy.path);
  };
  seams.confirm = std::move(confirm);
  return seams;
}

PpRemarkSeams ppRemarkSeamsOver(PickPhotoController& controller, std::function<void(const QString&)> showSaved) {
  QPointer<PickPhotoController> held(&controller);
  PpRemarkSeams seams;
  seams.settings = [held]() -> std::optional<PpProjectSettings> {
    if (!held) return std::nullopt;
    return held->settings();
  };
  seams.updateTagsAndRemark = [held](const LocalPhoto& edited) -> QCoro::Task<> {
    LocalPhoto* photo = ownPhoto(held, edited);
    if (!photo) co_return;
    // The controller's photo takes the new values before storing begins, so they are already in
    // the list during the wait. `edited` and `held` are read only before that wait, as the
    // caller's photo or this callback may be gone after it.
    photo->tags = edited.tags;
    photo->remark = edited.remark;
    auto storing = held->updateTagsAndRemark(*photo);
    co_await storing;
  };
  seams.showSaved = std::move(showSaved);
  return seams;
}
