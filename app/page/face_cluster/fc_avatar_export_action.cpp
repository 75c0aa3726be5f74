/*
 * Chains a confirmation, a folder choice and the start of the avatar export in one coroutine,
 * which ends quietly at the first step that yields nothing.
 */
#include "page/face_cluster/fc_avatar_export_action.h"

#include <memory>

#include "controller/face_cluster/fc_project_detail_controller.h"
#include "page/face_cluster/fc_export_start.h"
#include "utils/event_bus.h"
#include "utils/view_util_dialogs.h"

QCoro::Task<> FcAvatarExportAction::run(QWidget* page) const {
  // Guarded pointers, because the page or the controller can be destroyed while the coroutine
  // waits for a dialog.
  QPointer<QWidget> shownPage(page);
  const QPointer<FcProjectDetailController> detail = controller;
  EventBus& eventBus = events != nullptr ? *events : bus();
  const auto pickFolder = pickers.pickFolder ? pickers.pickFolder : systemFilePickers().pickFolder;

  // Shared with the dialog's callback, so the flag lives as long as either holds it; it stays
  // false unless the user confirms.
  auto confirmed = std::make_shared<bool>(false);
  ConfirmDialogOptions options;
  options.content = QStringLiteral("将导出所有确定分类的人物头像（不包含疑似分类和未分类）。是否继续？");
  options.confirmText = QStringLiteral("继续");
  options.cancelText = QStringLiteral("取消");
  options.maxWidth = ViewUtilDialogs::kDialogMaxWidth;
  auto asking = ViewUtilDialogs::showConfirmDialog(page, [confirmed] { *confirmed = true; },
                                                   QStringLiteral("导出所有头像"), std::move(options));
  co_await asking;
  if (!*confirmed) co_return;

  auto picking = pickFolder();
  const std::optional<QString> folder = co_await picking;
  if (!folder || folder->isEmpty() || !shownPage) co_return;
  const QString chosen = *folder;
  // The folder is captured by value, since the export runs after this coroutine's locals are gone.
  startFcExportBehindProgress(shownPage, detail, eventBus,
                              [chosen](FcProjectDetailController& exporter) { return exporter.exportAllAvatars(chosen); });
}
