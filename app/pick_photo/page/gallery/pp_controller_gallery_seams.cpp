/*
 * Binds the galleries to a live controller through closures. Those built here hold a QPointer to
 * it, so once the controller is destroyed they answer with an empty state, an empty list or false,
 * or do nothing. The galleries work on copies of photos: a mark made on a copy is carried back by
 * looking up its imageId in the controller's list and passing the controller its own photo.
 * markSeams builds what both galleries share; the two public functions add the photo list and, for
 * the picked gallery, its extra calls.
 */
#include "pick_photo/page/gallery/pp_controller_gallery_seams.h"

#include <memory>
#include <vector>

#include "pick_photo/controller/pick_photo_controller.h"

namespace {

// The controller's own photo of the gallery's copy; none once it left the list.
LocalPhoto* heldPhoto(const PickPhotoController& controller, std::int64_t imageId) {
  // The pointer goes into the controller's own storage, so it is looked up anew for each operation
  // and not kept.
  for (const auto& photo : controller.photos())
    if (photo->imageId == imageId) return photo.get();
  return nullptr;
}

std::vector<LocalPhoto> allCopies(const PickPhotoController& controller) {
  std::vector<LocalPhoto> copied;
  copied.reserve(controller.photos().size());
  for (const auto& photo : controller.photos()) copied.push_back(*photo);
  return copied;
}

// The photos of the ids still in the controller's list, in the ids' order.
std::vector<LocalPhoto> copiesOf(const PickPhotoController& controller, const std::vector<std::int64_t>& ids) {
  std::vector<LocalPhoto> copied;
  // Walking the ids and not the photos keeps the ids' order; with ids 7, 3, 9 and photo 3 gone,
  // the result is 7, 9.
  for (std::int64_t id : ids)
    if (const LocalPhoto* photo = heldPhoto(controller, id)) copied.push_back(*photo);
  return copied;
}

// Runs the controller's operation on its own photo of the copy, while both are there.
template <class Operation>
void onHeldPhoto(const QPointer<PickPhotoController>& controller, const LocalPhoto& copy, Operation operation) {
  if (!controller) return;
  // The operation runs before this returns, which is why the callers' lambdas may capture their
  // parameters by reference.
  if (LocalPhoto* photo = heldPhoto(*controller, copy.imageId)) operation(*controller, *photo);
}

PpGallerySeams markSeams(PickPhotoController& controller, const PpGalleryHostHooks& hooks) {
  QPointer<PickPhotoController> held(&controller);
  PpGallerySeams seams;
  seams.state = [held] {
    if (!held) return PpMarkingState{};
    return PpMarkingState{.pickMode = held->pickMode(), .passMode = held->isPassMode(), .pickPhase = held->project().pickPhase};
  };
  // hooks is a reference that ends with the call, so the context is copied into the closure; as a
  // QPointer it turns null if that widget is destroyed.
  seams.toggleSelection = [held, context = hooks.context](const LocalPhoto& copy) {
    onHeldPhoto(held, copy, [&](PickPhotoController& c, LocalPhoto& photo) { c.checkWithPickPhaseGuard(context, photo); });
  };
  seams.updateStars = [held](const LocalPhoto& copy, int stars) {
    onHeldPhoto(held, copy, [&](PickPhotoController& c, LocalPhoto& photo) { c.updateStars(photo, stars); });
  };
  seams.updateFlag = [held](const LocalPhoto& copy, int flag) {
    onHeldPhoto(held, copy, [&](PickPhotoController& c, LocalPhoto& photo) { c.updateFlag(photo, flag); });
  };
  seams.openRemark = hooks.openRemark;
  seams.showError = hooks.showError;
  seams.close = hooks.close;
  if (PpGalleryWatermark* watermark = hooks.watermark) {
    seams.overlay = [held, watermark](const LocalPhoto& photo) -> PpGalleryViewer::OverlayPainter {
      if (!held) return {};
      // The source is set again before each overlay is built, so changed watermark settings show
      // at the next paint that asks for one.
      watermark->setSource(ppGalleryWatermarkSource(*held));
      return watermark->overlayFor(photo);
    };
  }
  return seams;
}

}  // namespace

PpGalleryWatermarkSource ppGalleryWatermarkSource(const PickPhotoController& controller) {
  return PpGalleryWatermarkSource{.settings = controller.settings(),
                                  .watermarkFolder = controller.watermarkFolder(),
                                  .imageEpoch = static_cast<qint64>(controller.watermarkImageEpoch())};
}

PpGallerySeams ppGallerySeamsOver(PickPhotoController& controller, PpGalleryHostHooks hooks) {
  PpGallerySeams seams = markSeams(controller, hooks);
  QPointer<PickPhotoController> held(&controller);
  // The filters count in pickMode 1 only; a star filter still set in another mode leaves the
  // gallery with the full list.
  const bool filtered = controller.pickMode() == 1 && (controller.starFilter() != 0 || controller.flagFilter() != 0);
  if (filtered) {
    // Ids are kept, not copies: membership is fixed now, but the marks are read fresh each time. A
    // photo whose stars change so that it no longer matches the filter therefore stays in the open
    // gallery.
    std::vector<std::int64_t> ids;
    for (const LocalPhoto* photo : controller.filteredByStarList()) ids.push_back(photo->imageId);
    seams.photos = [held, ids = std::move(ids)] { return held ? copiesOf(*held, ids) : std::vector<LocalPhoto>{}; };
  } else {
    seams.photos = [held] { return held ? allCopies(*held) : std::vector<LocalPhoto>{}; };
  }
  return seams;
}

PpPickedGallerySeams ppPickedGallerySeamsOver(PickPhotoController& controller, PpGalleryHostHooks hooks) {
  QPointer<PickPhotoController> held(&controller);
  PpPickedGallerySeams seams;
  seams.gallery = markSeams(controller, hooks);
  // The selection is read on each call, so a photo unselected anywhere is missing from the next
  // list.
  seams.gallery.photos = [held] { return held ? copiesOfPhotos(held->selectedPhotoList()) : std::vector<LocalPhoto>{}; };
  seams.check = [held](const LocalPhoto& copy) -> QCoro::Task<bool> {
    if (!held) co_return false;
    LocalPhoto* photo = heldPhoto(*held, copy.imageId);
    if (photo == nullptr) co_return false;
    // The captures live in the closure and copy belongs to the caller, so both are used before the
    // first suspension; after it, only this local task is touched.
    QCoro::Task<bool> checking = held->check(*photo);
    co_return co_await checking;
  };
  seams.confirm = std::move(hooks.confirm);
  seams.signalUpdate = std::move(hooks.refresh);
  return seams;
}
