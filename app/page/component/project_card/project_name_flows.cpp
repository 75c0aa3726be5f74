/*
 * Opens the create and rename dialogs and runs, as coroutines, what follows a confirmation. Each
 * show function builds its dialog, connects the confirmed signal to createProject or renameProject
 * and hands the dialog over through openDialog. The coroutines hold the dialog in a QPointer and
 * look at it again after a suspension, because it can be closed or destroyed while a call is
 * running. They take the flow, the calls and the texts by value, so these outlive the dialog and
 * its connection.
 */
#include "page/component/project_card/project_name_flows.h"

#include <exception>

#include "page/component/common/dialog_route.h"
#include "page/component/project_card/project_name_dialog.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"
#include "service/error_format.h"

namespace {

constexpr qint64 kLoadingPollMs = 50;

// The QPointer turns null when the dialog is destroyed, so this can be asked after any co_await.
bool isOpen(const QPointer<ProjectNameDialog>& dialog) { return dialog && dialog->isOpen(); }

void logLine(const ProjectNameFlowContext& flow, const QString& line) {
  if (flow.debugLog) flow.debugLog(flow.logPrefix + u' ' + line);
}

// The tool's additions to the name check.
struct CreateChecks {
  std::function<bool(ViewUtil& view)> validate;
  QString blankNameWarning;
};

QCoro::Task<> createProject(QPointer<ProjectNameDialog> dialog, ProjectNameFlowContext flow,
                            ProjectCreateCalls calls, std::shared_ptr<const CreateChecks> checks) {
  // The busy flag is set before the first suspension, so a second confirmation during the polling
  // or the creation ends here.
  if (!dialog || dialog->isBusy()) co_return;
  const QString name = dialog->enteredName();
  const bool checked = dialog->isChecked();
  if (name.isEmpty()) {
    flow.view->showInfoBar({.content = checks->blankNameWarning,
                            .title = QStringLiteral("提示"),
                            .severity = InfoBarSeverity::Warning,
                            .seconds = std::nullopt});
    co_return;
  }
  if (checks->validate && !checks->validate(*flow.view)) co_return;
  dialog->setBusy(true);
  std::optional<QString> failure;
  try {
    // The loading state is read anew on every round, and closing the dialog while it waits ends
    // the loop before anything is created.
    while (isOpen(dialog)) {
      const std::optional<bool> loading = calls.isLoading();
      if (!loading) break;
      if (*loading) {
        auto waiting = flow.clock->sleepFor(kLoadingPollMs);
        co_await waiting;
        continue;
      }
      auto creating = calls.create(name, checked);
      const std::function<void()> then = co_await creating;
      // A dialog closed during the creation drops the follow-up; the creation itself has already
      // finished by then.
      if (!isOpen(dialog)) break;
      dialog->closeDialog();
      if (then) then();
      break;
    }
  } catch (const std::exception& error) {
    failure = errorOwnText(error);
  }
  // An error with the dialog already closed is logged without an info bar.
  if (failure) {
    logLine(flow, QStringLiteral("create project: ") + *failure);
    if (isOpen(dialog)) {
      flow.view->showInfoBar({.content = *failure,
                              .title = QStringLiteral("创建失败"),
                              .severity = InfoBarSeverity::Error,
                              .seconds = std::nullopt});
    }
  }
  // Reached after success, failure and an early break alike, so a dialog that stayed open can be
  // confirmed again. It tests the pointer and not isOpen, because a closed dialog may still exist.
  if (dialog) dialog->setBusy(false);
}

QCoro::Task<> renameProject(QPointer<ProjectNameDialog> dialog, ProjectNameFlowContext flow, QString currentName,
                            ProjectRenameCall rename) {
  if (!dialog) co_return;
  const QString name = dialog->enteredName();
  // With the current name "A", entering "A" or nothing skips the call and goes straight to
  // closing.
  if (!name.isEmpty() && name != currentName) {
    try {
      auto renaming = rename(name);
      co_await renaming;
    } catch (const std::exception& error) {
      // The dialog stays open so that the name is not lost.
      logLine(flow, QStringLiteral("rename project: ") + QString::fromUtf8(error.what()));
      co_return;
    }
  }
  if (isOpen(dialog)) dialog->closeDialog();
}

QPointer<ProjectNameDialog> openDialog(QWidget* context, std::unique_ptr<ProjectNameDialog> dialog) {
  // The pointer is taken before the move empties the unique_ptr; it lets callers watch the dialog
  // without owning it.
  QPointer<ProjectNameDialog> view(dialog.get());
  if (!DialogRoute::open(context, std::move(dialog))) return nullptr;
  return view;
}

}  // namespace

QPointer<ProjectNameDialog> showProjectCreateDialog(QWidget* context, ProjectNameFlowContext flow,
                                                    ProjectCreateCalls calls, ProjectCreateDialogOptions options) {
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("创建新项目"),
      .confirmText = QStringLiteral("创建"),
      .initialName = std::move(options.initialName),
      .enterConfirms = true,
      .checkBoxText = std::move(options.checkBoxText),
      .extra = std::move(options.extra),
      .maxWidth = options.maxWidth,
  });
  // Shared, because the signal can fire more than once and each coroutine keeps the checks alive
  // for itself.
  auto checks = std::make_shared<const CreateChecks>(
      CreateChecks{.validate = std::move(options.validate), .blankNameWarning = std::move(options.blankNameWarning)});
  ProjectNameDialog* view = dialog.get();
  // With the dialog as context object the connection ends with it, so the raw pointer is valid
  // whenever the lambda runs. The returned task is dropped: a QCoro task starts at once and runs
  // on without its handle.
  QObject::connect(view, &ProjectNameDialog::confirmed, view,
                   [view, flow = std::move(flow), calls = std::move(calls), checks = std::move(checks)] {
                     createProject(QPointer<ProjectNameDialog>(view), flow, calls, checks);
                   });
  return openDialog(context, std::move(dialog));
}

QPointer<ProjectNameDialog> showProjectRenameDialog(QWidget* context, ProjectNameFlowContext flow,
                                                    QString currentName, ProjectRenameCall rename) {
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("重命名项目"),
      .confirmText = QStringLiteral("确定"),
      .initialName = currentName,
      .enterConfirms = false,
      .checkBoxText = {},
      .extra = {},
      .maxWidth = ProjectNameDialog::kMaxWidth,
  });
  ProjectNameDialog* view = dialog.get();
  // The current name was copied into the dialog's options above, so it can be moved into the
  // lambda here.
  QObject::connect(view, &ProjectNameDialog::confirmed, view,
                   [view, flow = std::move(flow), currentName = std::move(currentName), rename = std::move(rename)] {
                     renameProject(QPointer<ProjectNameDialog>(view), flow, currentName, rename);
                   });
  return openDialog(context, std::move(dialog));
}
