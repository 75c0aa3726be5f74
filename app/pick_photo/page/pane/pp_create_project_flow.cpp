/*
 * Carries one create request from the dialog's input to the opened project. Refused input ends in
 * a bar; otherwise the values are copied, the dialog turns busy, and the loop polls until loading
 * is over before it awaits the create call. The dialog may close or be destroyed during a wait, so
 * it is tested again through its QPointer before further use.
 */
#include "pick_photo/page/pane/pp_create_project_flow.h"

#include <QFileInfo>
#include <exception>

#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"
#include "service/error_format.h"

namespace {

constexpr qint64 kLoadingPollMs = 50;

bool isOpen(const QPointer<PpCreateProjectDialog>& dialog) { return dialog && dialog->isOpen(); }

void showBar(const ProjectNameFlowContext& flow, const QString& content, InfoBarSeverity severity,
             const QString& title = QStringLiteral("提示")) {
  flow.view->showInfoBar({.content = content, .title = title, .severity = severity, .seconds = std::nullopt});
}

// The first refusal of the dialog's input, before anything runs.
std::optional<QString> refusal(const PpCreateProjectDialog& dialog, InfoBarSeverity& severity) {
  severity = InfoBarSeverity::Warning;
  if (dialog.enteredName().isEmpty()) return QStringLiteral("请输入项目名称");
  if (!dialog.folder() || dialog.folder()->isEmpty()) return QStringLiteral("请选择照片文件夹");
  if (!QFileInfo(*dialog.folder()).isDir()) return QStringLiteral("文件夹不存在");
  if (!dialog.hasPickPresets()) {
    severity = InfoBarSeverity::Error;
    return QStringLiteral("无选片预设，无法创建项目");
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<> ppTryCreateProject(QPointer<PpCreateProjectDialog> dialog, ProjectNameFlowContext flow,
                                 PpCreateProjectCalls calls) {
  // A second confirm during a running request is dropped here.
  if (!dialog || dialog->isBusy()) co_return;
  InfoBarSeverity severity = InfoBarSeverity::Warning;
  if (const std::optional<QString> refused = refusal(*dialog, severity)) {
    showBar(flow, *refused, severity);
    co_return;
  }
  // Copied before the first wait, since the dialog may be gone afterwards.
  const QString name = dialog->enteredName();
  const QString folder = *dialog->folder();
  const std::optional<QStringList> onlyPaths = dialog->onlyPaths();
  const std::optional<std::int64_t> pickPresetId = dialog->pickPresetId();
  const std::optional<std::int64_t> retouchPresetId = dialog->retouchPresetId();
  dialog->setBusy(true);
  std::optional<QString> failure;
  try {
    while (isOpen(dialog)) {
      const std::optional<bool> loading = calls.isLoading();
      // No answer at all ends the request without creating; true means wait and ask again.
      if (!loading) break;
      if (*loading) {
        auto waiting = flow.clock->sleepFor(kLoadingPollMs);
        co_await waiting;
        continue;
      }
      auto creating = calls.create(name, folder, pickPresetId, retouchPresetId);
      const std::optional<PpProject> project = co_await creating;
      // If the dialog was closed meanwhile, the finished project is not opened.
      if (!isOpen(dialog)) break;
      dialog->closeDialog();
      if (project && calls.open) calls.open(*project, onlyPaths);
      break;
    }
  } catch (const std::exception& error) {
    failure = errorOwnText(error);
  }
  if (failure) {
    if (flow.debugLog) flow.debugLog(QStringLiteral("pp create project: ") + *failure + u'\n');
    // After a failure the dialog stays open with its input, ready for another try.
    if (isOpen(dialog)) showBar(flow, *failure, InfoBarSeverity::Error, QStringLiteral("创建失败"));
  }
  if (dialog) dialog->setBusy(false);
}
