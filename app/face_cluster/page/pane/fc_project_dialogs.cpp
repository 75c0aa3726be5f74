#include "face_cluster/page/pane/fc_project_dialogs.h"

#include <qcoro/qcorotask.h>

#include <exception>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/common/dialog_route.h"
#include "page/component/project_card/project_name_dialog.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"

namespace {

constexpr qint64 kLoadingPollMs = 50;

bool isOpen(const QPointer<ProjectNameDialog>& dialog) { return dialog && dialog->isOpen(); }

void logLine(const FcProjectDialogContext& context, const QString& line) {
  if (context.debugLog) context.debugLog(line);
}

QCoro::Task<> createProject(QPointer<ProjectNameDialog> dialog, FcProjectDialogContext context, QStringList paths) {
  if (!dialog || dialog->isBusy()) co_return;
  const QString name = dialog->enteredName();
  if (name.isEmpty()) {
    context.view->showInfoBar({.content = QStringLiteral("请输入项目名称"),
                               .title = QStringLiteral("提示"),
                               .severity = InfoBarSeverity::Warning,
                               .seconds = std::nullopt});
    co_return;
  }
  dialog->setBusy(true);
  std::optional<QString> failure;
  try {
    while (isOpen(dialog) && context.controller) {
      if (context.controller->isLoading()) {
        auto waiting = context.clock->sleepFor(kLoadingPollMs);
        co_await waiting;
        continue;
      }
      auto creating = context.controller->createProject(name, std::nullopt);
      const std::optional<Project> project = co_await creating;
      if (!isOpen(dialog)) break;
      dialog->closeDialog();
      if (project && context.onCreated) context.onCreated(*project, paths);
      break;
    }
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (failure) {
    logLine(context, QStringLiteral("fc create project: ") + *failure);
    if (isOpen(dialog)) {
      context.view->showInfoBar({.content = *failure,
                                 .title = QStringLiteral("创建失败"),
                                 .severity = InfoBarSeverity::Error,
                                 .seconds = std::nullopt});
    }
  }
  if (dialog) dialog->setBusy(false);
}

QCoro::Task<> renameProject(QPointer<ProjectNameDialog> dialog, FcProjectDialogContext context, Project project) {
  if (!dialog) co_return;
  const QString name = dialog->enteredName();
  if (!name.isEmpty() && name != project.name && context.controller) {
    try {
      auto renaming = context.controller->renameProject(project.id, name);
      co_await renaming;
    } catch (const std::exception& error) {
      // The dialog stays open so that the name is not lost.
      logLine(context, QStringLiteral("fc rename project: ") + QString::fromUtf8(error.what()));
      co_return;
    }
  }
  if (isOpen(dialog)) dialog->closeDialog();
}

QPointer<ProjectNameDialog> openDialog(QWidget* context, std::unique_ptr<ProjectNameDialog> dialog) {
  QPointer<ProjectNameDialog> view(dialog.get());
  if (!DialogRoute::open(context, std::move(dialog))) return nullptr;
  return view;
}

}  // namespace

QPointer<ProjectNameDialog> showFcCreateProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                      QString initialName, QStringList initialImportPaths) {
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("创建新项目"),
      .confirmText = QStringLiteral("创建"),
      .initialName = std::move(initialName),
      .enterConfirms = true,
  });
  ProjectNameDialog* view = dialog.get();
  QObject::connect(view, &ProjectNameDialog::confirmed, view,
                   [view, dialogContext = std::move(dialogContext), paths = std::move(initialImportPaths)] {
                     createProject(QPointer<ProjectNameDialog>(view), dialogContext, paths);
                   });
  return openDialog(context, std::move(dialog));
}

QPointer<ProjectNameDialog> showFcRenameProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                      Project project) {
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("重命名项目"),
      .confirmText = QStringLiteral("确定"),
      .initialName = project.name,
      .enterConfirms = false,
  });
  ProjectNameDialog* view = dialog.get();
  QObject::connect(view, &ProjectNameDialog::confirmed, view,
                   [view, dialogContext = std::move(dialogContext), project = std::move(project)] {
                     renameProject(QPointer<ProjectNameDialog>(view), dialogContext, project);
                   });
  return openDialog(context, std::move(dialog));
}
