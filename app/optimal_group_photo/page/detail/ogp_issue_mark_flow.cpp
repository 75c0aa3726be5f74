/*
 * Drives the defect highlight prompt as a chain of coroutines: wait for the reload, wait until the
 * detail is ready, ask, fetch the faces, check the eyes if needed, then switch the highlight on.
 * The flow can be destroyed at any suspension, so each coroutine keeps a QPointer to it in its own
 * frame and tests that before touching members again. The controller is fetched through a callback
 * when needed, because it may be absent or replaced between steps.
 */
#include "optimal_group_photo/page/detail/ogp_issue_mark_flow.h"

#include <QTimer>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_detail_faces_cache.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_loading.h"
#include "utils/app_clock.h"
#include "utils/shared_completion.h"
#include "utils/view_util.h"

namespace {

const QString kTitle = QStringLiteral("瑕疵高亮");

// Resumes on the next turn of the event loop.
QCoro::Task<> nextEventLoopTurn() {
  // The timer and the waiting coroutine share the completion, so it stays valid whichever of them
  // ends first.
  auto turn = std::make_shared<SharedCompletion>();
  QTimer::singleShot(0, [turn] { turn->complete(); });
  co_await SharedCompletion::wait(turn);
}

// The texts are taken by value because the coroutine's frame must own them while the dialog is
// open.
QCoro::Task<bool> ask(QWidget* page, QString text, QString declineText, QString acceptText) {
  ConfirmDialogOptions options;
  options.content = std::move(text);
  options.cancelText = std::move(declineText);
  options.confirmText = std::move(acceptText);
  options.maxWidth = ViewUtilDialogs::kDialogMaxWidth;
  co_return co_await ViewUtilDialogs::askConfirmation(page, kTitle, std::move(options));
}

// The eye check's progress on the loading overlay's bar.
void showEyeCheckProgress(double fraction, const QString& label) { ViewUtilLoading::setProgress(label, fraction); }

}  // namespace

// The base class is initialised before the members, so the page is read from deps before deps is
// moved from.
OgpIssueMarkFlow::OgpIssueMarkFlow(OgpIssueMarkFlowDeps deps) : QObject(deps.page), _deps(std::move(deps)) {}

bool OgpIssueMarkFlow::_detailReady() const {
  const OgpProjectDetailController* controller = _deps.controller();
  return controller != nullptr && !controller->isLoading() && !controller->images().empty() &&
         controller->project().isClustered;
}

QCoro::Task<> OgpIssueMarkFlow::afterImport() {
  const QPointer<OgpIssueMarkFlow> self(this);
  // The controller starts its reload for this import in its own listener of the event, which the bus calls
  // after the page's: one turn later that reload is the one pending.
  co_await nextEventLoopTurn();
  if (!self) co_return;
  if (const OgpProjectDetailController* controller = _deps.controller()) {
    // With no reload pending there is nothing to wait for, and the prompt follows directly.
    if (const std::shared_ptr<SharedCompletion> reload = controller->importRefresh()) {
      try {
        co_await SharedCompletion::wait(reload);
      } catch (const std::exception&) {
        // The controller has shown its failure; the prompt follows what it loaded.
      }
    }
  }
  if (!self) co_return;
  co_await self->_promptEnableAfterImport();
}

QCoro::Task<> OgpIssueMarkFlow::_promptEnableAfterImport() {
  const QPointer<OgpIssueMarkFlow> self(this);
  co_await waitDetailReady();
  // The wait also ends when its tries run out, so readiness is tested again here; a detail that
  // never became ready gives no prompt.
  if (!self || !_detailReady()) co_return;
  const bool enable = co_await ask(
      _deps.page,
      QStringLiteral("照片已导入完成。是否开启瑕疵高亮？\n开启后将高亮闭眼、侧脸、仰头、低头、歪头等待修整人脸，便于挑选与合成。"),
      QStringLiteral("暂不"), QStringLiteral("开启"));
  if (!self || !enable) co_return;
  co_await self->_tryEnableHighlight();
}

QCoro::Task<> OgpIssueMarkFlow::waitDetailReady() {
  const QPointer<OgpIssueMarkFlow> self(this);
  // Tests first and sleeps after, so a ready detail returns without delay. At worst 80 sleeps of
  // 50 ms make about 4 seconds.
  for (int attempt = 0; attempt < kReadyTries && self; ++attempt) {
    if (_detailReady()) co_return;
    // The local copy keeps the clock alive during the sleep, even if the flow and its deps are
    // destroyed meanwhile.
    const std::shared_ptr<AppClock> clock = _deps.clock;
    co_await clock->sleepFor(kReadyPollMs);
  }
}

QCoro::Task<> OgpIssueMarkFlow::_tryEnableHighlight() {
  const QPointer<OgpIssueMarkFlow> self(this);
  // The dialog may have stayed open for long and the controller may have started loading again, so
  // readiness is awaited once more.
  co_await waitDetailReady();
  if (!self || !_detailReady()) co_return;
  const std::optional<std::vector<OgpFaceModel>> faces = co_await waitFacesForSelectedImage();
  if (!self || !faces) co_return;
  // The controller and the selected photo are read after the waits, since either may be gone by
  // then.
  const OgpProjectDetailController* controller = _deps.controller();
  const std::optional<OgpImageModel> photo = controller ? controller->selectedImage() : std::nullopt;
  if (!photo) co_return;
  co_await self->applyHighlight(*faces, *photo);
}

QCoro::Task<std::optional<std::vector<OgpFaceModel>>> OgpIssueMarkFlow::waitFacesForSelectedImage() {
  const QPointer<OgpIssueMarkFlow> self(this);
  for (int attempt = 0; attempt < kReadyTries && self; ++attempt) {
    OgpProjectDetailController* controller = _deps.controller();
    const std::optional<OgpImageModel> photo = controller ? controller->selectedImage() : std::nullopt;
    // The same conditions as _detailReady, except that a selected photo stands in for the test
    // that there are photos.
    if (photo && !controller->isLoading() && controller->project().isClustered) {
      co_return co_await OgpDetailFacesCache::wait(_deps.faces->facesFor(*controller, photo->id));
    }
    const std::shared_ptr<AppClock> clock = _deps.clock;
    co_await clock->sleepFor(kReadyPollMs);
  }
  co_return std::nullopt;
}

// Returns true on one path: at least one face carries an issue mark and the switch was called. A
// failed eye check, or the page's closing, ends it with false and no message from here. The faces
// are a copy, because a successful check replaces them with the newly measured ones.
QCoro::Task<bool> OgpIssueMarkFlow::applyHighlight(std::vector<OgpFaceModel> faces, OgpImageModel photo) {
  const QPointer<OgpIssueMarkFlow> self(this);
  if (OgpProjectDetailController::imageNeedsClosedEyeDetection(faces)) {
    const bool check = co_await ask(_deps.page,
                                    QStringLiteral("高亮闭眼瑕疵需要先检测眼睛状态，当前照片尚未检测，是否现在进行？"),
                                    QStringLiteral("跳过"), QStringLiteral("检测"));
    if (!self) co_return false;
    if (check) {
      std::optional<std::vector<OgpFaceModel>> measured = co_await _checkEyes(photo);
      if (!self || !measured) co_return false;
      faces = std::move(*measured);
    }
  }
  // Reached with measured faces, or with the original ones when the check was skipped or not
  // needed.
  if (ogpImageHasIssueMarkedFaces(faces)) {
    _deps.switchHighlightOn();
    co_return true;
  }
  _deps.view->showInfoBar({QStringLiteral("该照片未检测到明显瑕疵"), QString(), InfoBarSeverity::Info, std::nullopt});
  co_return false;
}

QCoro::Task<std::optional<std::vector<OgpFaceModel>>> OgpIssueMarkFlow::_checkEyes(OgpImageModel photo) {
  const QPointer<OgpIssueMarkFlow> self(this);
  // Held by this frame: given back however the check ends, the page's closing included.
  const LoadingOverlayHold overlay(LoadingAcquireOptions{QStringLiteral("眼睛状态检测…"), nullptr, 0.0});
  co_await nextEventLoopTurn();  // the overlay paints before the check starts
  // The flow is tested before its deps are read, as it may have been destroyed during the turn
  // above.
  OgpProjectDetailController* controller = self ? _deps.controller() : nullptr;
  if (controller == nullptr) co_return std::nullopt;
  const QPointer<OgpProjectDetailController> guarded(controller);
  // The controller is guarded separately from the flow, since it can go away during the detection
  // while the page stays.
  const bool done = co_await controller->detectClosedEyeForImage(photo.id, &showEyeCheckProgress);
  if (!self || !guarded || !done) co_return std::nullopt;
  // Both caches are cleared before the faces are asked for again; otherwise the answer could still
  // be the faces from before the check.
  guarded->clearFaceCache();
  _deps.faces->invalidate(true);
  std::optional<std::vector<OgpFaceModel>> faces =
      co_await OgpDetailFacesCache::wait(_deps.faces->facesFor(*guarded, photo.id));
  if (!self) co_return std::nullopt;
  co_return faces;
}
