/*
 * Puts a question before each destructive page action and runs the passed callback only on a yes.
 * The coroutines take the page as a QPointer and the callbacks by value, because the caller's
 * frame may be gone when an answer arrives. The page is checked again after each wait that
 * precedes a callback touching it.
 */
#include "optimal_group_photo/page/actions/ogp_detail_confirmations.h"

#include <optional>

#include "optimal_group_photo/page/actions/ogp_detail_action_texts.h"
#include "page/component/common/view_util_dialogs.h"
#include "utils/view_util.h"

namespace {

// True when the user confirmed and the page is still open.
QCoro::Task<bool> ask(QPointer<QWidget> page, QString title, QString content,
                      std::optional<QString> confirmText = std::nullopt) {
  if (!page) co_return false;
  ConfirmDialogOptions options;
  options.content = std::move(content);
  if (confirmText) options.confirmText = *confirmText;
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(page, title, std::move(options));
  // The page can be destroyed while the dialog is open; the QPointer is null then and a yes no
  // longer counts.
  co_return confirmed && !page.isNull();
}

}  // namespace

QCoro::Task<> ogpConfirmDeletePhotos(QPointer<QWidget> page, std::vector<std::int64_t> ids,
                                     std::function<void(std::vector<std::int64_t>)> deleteIds) {
  if (ids.empty()) co_return;
  const int count = static_cast<int>(ids.size());
  if (!co_await ask(page, QStringLiteral("确认删除"), ogpDeletePhotosQuestion(count))) co_return;
  deleteIds(std::move(ids));
}

QCoro::Task<> ogpConfirmDeleteFace(QPointer<QWidget> page, OgpDeleteFaceCalls calls) {
  if (calls.addingFaces) co_return;
  // Counted before asking because the wording depends on it; the page may close during the count,
  // hence the check that follows.
  const int donorUses = co_await calls.countDonorUsesOnOtherPhotos();
  if (!page) co_return;
  if (!co_await ask(page, QStringLiteral("删除人脸"), ogpDeleteFaceQuestion(donorUses), QStringLiteral("删除"))) {
    co_return;
  }
  co_await calls.deleteFace();
  // The delete runs to its end even if the page closes meanwhile; only the reload is dropped.
  if (page) calls.afterDelete();
}

QCoro::Task<> ogpConfirmRestoreAll(QPointer<QWidget> page, std::function<void()> restoreAll) {
  const QString question = QStringLiteral(
      "确定要还原到导入时的原始底图吗？将删除烘焙结果，并清除所有人脸替换、表情编辑、AI 重绘及仿制图章等所有编辑效果。");
  if (co_await ask(page, QStringLiteral("确认还原"), question, QStringLiteral("还原"))) restoreAll();
}

QCoro::Task<> ogpConfirmBake(QPointer<QWidget> page, std::function<void()> bake) {
  const QString question = QStringLiteral(
      "烘焙将把当前所有编辑效果合并为新的工作底图。烘焙后无法逐步撤销编辑，只能还原到原始底图。是否继续？");
  if (co_await ask(page, QStringLiteral("确认烘焙"), question, QStringLiteral("烘焙"))) bake();
}

QCoro::Task<> ogpOnThumbTap(QPointer<QWidget> page, OgpThumbTapCalls calls) {
  // Both flags are values taken at the tap, so they are not read again after the answer. Without a
  // running repaint, or when the preview stays, the tap goes straight through.
  if (calls.aiInpaintRunning && calls.tapWouldChangePreview) {
    const QString question = QStringLiteral("AI 重绘尚未完成，切换照片会终止重绘");
    if (!co_await ask(page, QStringLiteral("提示"), question, QStringLiteral("切换照片"))) co_return;
    // Cancelled before the tap is handled, so the photo changes only after the repaint was told to
    // stop.
    calls.cancelAiInpaint();
  }
  calls.handleTap();
}

bool ogpOneClickAllowed(bool projectClustered, ViewUtil& view) {
  if (projectClustered) return true;
  view.showInfoBar({QStringLiteral("正在按人脸整理照片，请稍后再试"), QStringLiteral("提示"), InfoBarSeverity::Info,
                    std::nullopt});
  return false;
}
