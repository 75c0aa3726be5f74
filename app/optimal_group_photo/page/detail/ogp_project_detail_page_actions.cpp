// What the strip's tiles and the preview's faces do: each asks first where a change cannot be undone, and
// does nothing once the page has gone.
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/actions/ogp_detail_confirmations.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/keys/ogp_detail_key_filter.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"

namespace {

// Starts a controller task nobody waits for, while the controller is there.
void startOn(QPointer<OgpProjectDetailController> controller,
             const std::function<QCoro::Task<>(OgpProjectDetailController&)>& run) {
  // Confirmations can stay open for a long time; by the time the user agrees the controller may
  // have been deleted, which leaves this QPointer null.
  if (!controller) return;
  // A QCoro task starts at the call and goes on after its Task object is dropped, so letting it go
  // here does not cancel the work.
  QCoro::Task<> task = run(*controller);
  Q_UNUSED(task);
}

}  // namespace

// Both flags are read at the moment of the tap and handed to ogpOnThumbTap with two callbacks: one
// stops a running inpaint, the other performs the tap. Each callback tests the controller again,
// since it may run after a question to the user.
void OgpProjectDetailPage::_onThumbTap(int row, Qt::KeyboardModifiers) {
  if (!_controller) return;
  QPointer<OgpProjectDetailController> controller = _controller;
  QCoro::Task<> tapping = ogpOnThumbTap(
      this, {.aiInpaintRunning = _controller->isAiInpaintRunning(),
             .tapWouldChangePreview = _controller->thumbTapWouldChangePreview(row),
             .cancelAiInpaint =
                 [controller] {
                   if (controller) controller->cancelAiInpaint();
                 },
             // The controller reads the modifier keys itself, as they are when the tap lands.
             .handleTap =
                 [controller, row] {
                   if (controller) controller->handleThumbTap(row);
                 }});
  Q_UNUSED(tapping);
}

void OgpProjectDetailPage::_onThumbDelete(int row) {
  if (!_controller) return;
  QPointer<OgpProjectDetailController> controller = _controller;
  // The row is turned into image ids before the question is asked. The callback then works with
  // ids, so a strip that changes meanwhile cannot shift the deletion to another photo.
  QCoro::Task<> asking = ogpConfirmDeletePhotos(this, _controller->imageIdsToDeleteForItem(row),
                                                [controller](std::vector<std::int64_t> ids) {
                                                  startOn(controller, [ids](OgpProjectDetailController& c) {
                                                    return c.deleteImageIds(ids);
                                                  });
                                                });
  Q_UNUSED(asking);
}

void OgpProjectDetailPage::_onThumbAutoBest(int row) {
  // With 5 photos, rows 0 to 4 pass while -1 and 5 return. The size is cast to int so that the
  // comparison with row stays signed.
  if (!_controller || row < 0 || row >= static_cast<int>(_controller->images().size())) return;
  // The tapped photo becomes the preset base. The check for sorted persons is still made inside
  // showOneClickDialog.
  showOneClickDialog(_controller->images()[static_cast<std::size_t>(row)].id);
}

void OgpProjectDetailPage::_onThumbReveal(int row) {
  if (!_controller || row < 0 || row >= static_cast<int>(_controller->images().size())) return;
  const OgpImageModel& photo = _controller->images()[static_cast<std::size_t>(row)];
  // Shows the source file when the photo has one recorded, else the project's own file. The
  // callback can be called without a test because the constructor fills in a default.
  _deps.revealFile(photo.sourcePath.value_or(photo.path));
}

// Collects what the confirmation needs as callbacks, each holding the face by value because the
// reference passed in need not outlive the wait. The count of uses on other photos is 0 when the
// controller has gone, and the deletion is then skipped.
void OgpProjectDetailPage::_confirmDeleteFace(const OgpFaceModel& face) {
  if (!_controller) return;
  QPointer<OgpProjectDetailController> controller = _controller;
  const QPointer<OgpProjectDetailPage> self(this);
  OgpDeleteFaceCalls calls;
  calls.addingFaces = _controller->isAddingFaces();
  calls.countDonorUsesOnOtherPhotos = [controller, face]() -> QCoro::Task<int> {
    if (!controller) co_return 0;
    co_return static_cast<int>(co_await controller->countFaceUsedAsDonorOnOtherImages(face));
  };
  calls.deleteFace = [controller, face]() -> QCoro::Task<> {
    if (controller) co_await controller->deleteFace(face);
  };
  // Runs after the deletion and needs the page, not the controller, so it has its own guard. The
  // cached faces must be dropped before the sync, which would otherwise draw the deleted face
  // again.
  calls.afterDelete = [self] {
    if (!self) return;
    self->_faces.invalidate(true);
    self->_sync();
  };
  QCoro::Task<> asking = ogpConfirmDeleteFace(this, std::move(calls));
  Q_UNUSED(asking);
}

void OgpProjectDetailPage::_confirmRestoreFace(const OgpFaceModel& face) {
  if (!_controller) return;
  QCoro::Task<> asking = ogpConfirmRestoreFace(this, *_controller, face, *_deps.view);
  Q_UNUSED(asking);
}

void OgpProjectDetailPage::_onFaceTap(const OgpFaceModel& face, QPointF anchor) {
  if (!_controller) return;
  // The flyout goes through the page's one flyout controller, so the dismissIfOpen call in the
  // destructor closes it too.
  OgpFaceFlyoutContext context{.page = this,
                               .view = _deps.view.get(),
                               .settings = _deps.settings,
                               .flyouts = _flyouts,
                               .clock = _deps.clock};
  // toPoint rounds each coordinate to the nearest whole pixel: (10.6, 4.2) becomes (11, 4).
  QCoro::Task<> opening = ogpOnFaceTap(std::move(context), *_controller, face, anchor.toPoint());
  Q_UNUSED(opening);
}

QCoro::Task<> OgpProjectDetailPage::_onAddFaceInRegion(std::int64_t imageId, QRectF imagePixels) {
  if (!_controller) co_return;
  const QPointer<OgpProjectDetailPage> self(this);
  // The region is given by its four edges, not by a size. A QRectF at (100, 50) that is 40 wide
  // and 30 high becomes 100, 50, 140, 80.
  const OgpEdgeRect region{imagePixels.left(), imagePixels.top(), imagePixels.right(), imagePixels.bottom()};
  co_await _controller->addFacesInSelectedRegion(this, imageId, region);
  // Adding faces can outlast the page. Once it is known to be there, the old faces are dropped
  // first and then the sync asks for new ones.
  if (!self) co_return;
  _faces.invalidate(true);
  _sync();
}

// Builds the preview's callbacks. They hold the page through a QPointer and do nothing, or return
// false, once it has gone. The controller captured here is the one present when the handlers are
// made.
OgpDetailPaneHandlers OgpProjectDetailPage::_paneHandlers() {
  const QPointer<OgpProjectDetailPage> self(this);
  QPointer<OgpProjectDetailController> controller = _controller;
  OgpDetailPaneHandlers handlers;
  handlers.onIssueHighlightChanged = [self](bool on) -> QCoro::Task<bool> {
    if (!self) co_return false;
    co_return co_await self->setIssueMarkHighlight(on);
  };
  handlers.onFaceTap = [self](const OgpFaceModel& face, QPointF anchor) {
    if (self) self->_onFaceTap(face, anchor);
  };
  handlers.onDeleteFace = [self](const OgpFaceModel& face) {
    if (self) self->_confirmDeleteFace(face);
  };
  handlers.onRestoreFace = [self](const OgpFaceModel& face) {
    if (self) self->_confirmRestoreFace(face);
  };
  handlers.onRestoreAll = [self, controller](std::int64_t imageId) {
    if (!self) return;
    // Two guards for two moments: self must exist to be the parent of the question, and startOn
    // tests the controller again when the user agrees. The image id is fixed at the click, so
    // changing the current photo does not redirect the restore.
    QCoro::Task<> asking = ogpConfirmRestoreAll(self.data(), [controller, imageId] {
      startOn(controller, [imageId](OgpProjectDetailController& c) { return c.restoreAllFaceReplacementsForImage(imageId); });
    });
    Q_UNUSED(asking);
  };
  handlers.onBake = [self, controller](std::int64_t imageId) {
    if (!self) return;
    // Same pattern as onRestoreAll: the page is needed for the question, the controller only for
    // the work afterwards.
    QCoro::Task<> asking = ogpConfirmBake(self.data(), [controller, imageId] {
      startOn(controller, [imageId](OgpProjectDetailController& c) { return c.bakeImageForImage(imageId); });
    });
    Q_UNUSED(asking);
  };
  handlers.onAddFaceInRegion = [self](std::int64_t imageId, QRectF rect) -> QCoro::Task<> {
    if (self) co_await self->_onAddFaceInRegion(imageId, rect);
  };
  handlers.onCompareHoldChanged = [self](bool held) {
    // The held state is kept in the key filter and not in the page, so the pointer and the
    // keyboard share one flag for comparing.
    if (self) self->keys().setCompareHeld(held);
  };
  return handlers;
}
