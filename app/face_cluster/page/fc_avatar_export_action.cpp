/*
 * Asks before exporting, and from the confirm action starts a second coroutine that waits for a
 * folder and then hands the export to startFcExportBehindProgress. The first coroutine waits for
 * the question alone. The page and the controller travel through both as QPointers, since either
 * can go while a dialog is open.
 */
#include "face_cluster/page/fc_avatar_export_action.h"

#include <functional>
#include <memory>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/fc_export_start.h"
#include "utils/event_bus.h"

namespace {

QCoro::Task<> pickFolderAndExport(QPointer<QWidget> page, QPointer<FcProjectDetailController> controller,
                                  EventBus& events, std::function<QCoro::Task<std::optional<QString>>()> pickFolder) {
  auto picking = pickFolder();
  const std::optional<QString> folder = co_await picking;
  // Checked after the wait, because the page may have been destroyed while the chooser was open. A
  // cancelled choice and an empty path both end here.
  if (!folder || folder->isEmpty() || !page) co_return;
  const QString chosen = *folder;
  startFcExportBehindProgress(page, controller, events,
                              [chosen](FcExportFlow& exports, std::shared_ptr<FcExportFlow::Page> exportPage) {
                                return exports.exportAvatars(std::move(exportPage), chosen);
                              });
}

}  // namespace

QCoro::Task<> FcAvatarExportAction::run(QWidget* page) const {
  QPointer<QWidget> shownPage(page);
  // Members are read into locals before the co_await, so nothing of the action is needed once the
  // question is open.
  const QPointer<FcProjectDetailController> detail = controller;
  Q_ASSERT(events != nullptr);
  EventBus& eventBus = *events;
  auto pickFolder = pickers.pickFolder ? pickers.pickFolder : systemFilePickers().pickFolder;

  ConfirmDialogOptions options;
  options.content = QStringLiteral("将导出所有确定分类的人物头像（不包含疑似分类和未分类）。是否继续？");
  options.confirmText = QStringLiteral("继续");
  options.cancelText = QStringLiteral("取消");
  options.maxWidth = ViewUtilDialogs::kDialogMaxWidth;
  // The question has closed when its confirm action runs.
  std::function<void()> onConfirm = [shownPage, detail, &eventBus, pickFolder] {
    FcBackgroundTasks tasks;
    tasks.start(pickFolderAndExport(shownPage, detail, eventBus, pickFolder));
  };
  auto asking = ViewUtilDialogs::showConfirmDialog(page, onConfirm, QStringLiteral("导出所有头像"), std::move(options));
  co_await asking;
}
