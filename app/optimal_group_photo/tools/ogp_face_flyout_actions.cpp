/*
 * Runs the coroutines between a tap on a face and the flyout or dialog that answers it. Opening
 * loads the donor sections, then the stored weights, and gives both to a new OgpFaceFlyout;
 * restoring first gets a clear plan from the controller and asks only when that plan has
 * intersecting repaints. The page and the controller can go away during a co_await, so both flows
 * hold them in QPointers and test these once loading is done. A load that throws ends its flow
 * with an error bar.
 */
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/view_util_dialogs.h"
#include "utils/view_util.h"

namespace {

// Alpha 38 of 255 darkens what lies behind the flyout by about 15 percent.
const QColor kFlyoutBarrier(0, 0, 0, 38);

}  // namespace

QCoro::Task<> ogpOnFaceTap(OgpFaceFlyoutContext context, OgpProjectDetailController& controller, OgpFaceModel face,
                           QPoint anchor) {
  // The reference can dangle after a suspension, so later steps test this pointer before they
  // touch the controller again.
  const QPointer<OgpProjectDetailController> guard(&controller);
  controller.warmSmartReplaceTargetFace(face);
  OgpReplacementPickSections sections;
  std::optional<OgpReplacementWeights> stored;
  try {
    auto loadingSections = controller.replacementPickSections(face);
    sections = co_await loadingSections;
    if (!context.page || !guard) co_return;
    auto loadingWeights = guard->weightsForTargetFaceOrNull(face.id);
    stored = co_await loadingWeights;
  } catch (const std::exception&) {
    if (context.page) ogpShowFaceFlowError(context.view, std::current_exception());
    co_return;
  }
  if (!context.page || !guard || context.flyouts == nullptr) co_return;
  QWidget* window = context.page->window();
  // The face is moved from only here, after its id has served the weights lookup.
  auto flyout = std::make_unique<OgpFaceFlyout>(context, controller, std::move(face), std::move(sections), stored);
  context.flyouts->showPanel(context.page, window->mapToGlobal(anchor), std::move(flyout),
                             FlyoutOptions{.barrierColor = kFlyoutBarrier, .dismissWithEsc = true});
}

QCoro::Task<> ogpConfirmRestoreFace(QPointer<QWidget> page, OgpProjectDetailController& controller,
                                    OgpFaceModel face, ViewUtil& view) {
  const QPointer<OgpProjectDetailController> guard(&controller);
  OgpAiInpaintClearPlan plan;
  try {
    auto planning = controller.planAiInpaintClearForFaceChange(face, true);
    plan = co_await planning;
  } catch (const std::exception&) {
    if (page) ogpShowFaceFlowError(&view, std::current_exception());
    co_return;
  }
  if (!page || !guard) co_return;
  // The intersecting list alone decides whether to ask; toRemove is passed on with or without the
  // question.
  if (plan.intersecting.empty()) {
    co_await controller.restoreFaceReplacement(plan.toRemove, face.imageId, face.id);
    co_return;
  }
  ConfirmDialogOptions options;
  options.content = QStringLiteral("该人脸区域已被 AI 重绘。还原将一并清除该区域的 AI 重绘效果，是否继续？");
  options.confirmText = QStringLiteral("还原");
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(page, QStringLiteral("确认还原"), std::move(options));
  if (!confirmed || !guard) co_return;
  guard->restoreFaceReplacement(plan.toRemove, face.imageId, face.id);
}

QCoro::Task<bool> ogpConfirmAiInpaintClearForFace(QWidget* page) {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("该人脸区域已被 AI 重绘。确定 将一并清除该区域的 AI 重绘效果，是否继续？");
  options.confirmText = QStringLiteral("确定");
  co_return co_await ViewUtilDialogs::askConfirmation(page, QStringLiteral("确认确定"), std::move(options));
}

void ogpShowFaceFlowError(ViewUtil* view, std::exception_ptr error) {
  // Without a view the error is dropped silently, so callers may pass a null pointer.
  if (view == nullptr) return;
  view->showInfoBar({ogpErrorText(error), QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
}

void ogpShowIdentityEnhanceSliderLockedHint(ViewUtil& view) {
  view.showInfoBar({QStringLiteral("关闭人脸一致性增强时才可调节"), QStringLiteral("提示"), InfoBarSeverity::Info,
                    std::nullopt});
}
