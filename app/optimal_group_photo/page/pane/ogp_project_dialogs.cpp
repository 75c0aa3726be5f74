/*
 * Connects the shared project name dialogs to the project list controller. Each show function
 * packs the controller into callbacks, which start one of the two coroutines here when the dialog
 * asks for the work. The controller is held through a QPointer all the way and tested again at
 * each use, because it can be destroyed while a dialog is open.
 */
#include "optimal_group_photo/page/pane/ogp_project_dialogs.h"

#include <qcoro/qcorotask.h>

#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "page/component/project_card/project_name_flows.h"

namespace {

ProjectNameFlowContext flowOf(const OgpProjectDialogContext& context) {
  return {
      .clock = context.clock, .view = context.view, .debugLog = context.debugLog, .logPrefix = QStringLiteral("ogp")};
}

// The parameters are taken by value because the coroutine's frame then keeps them across the
// suspension, when the caller's objects may be gone. For the same reason this is a function and
// not a lambda, whose captures would die with the lambda object.
QCoro::Task<std::function<void()>> createWith(QPointer<OgpProjectController> controller, QString name,
                                              bool autoDetectClosedEye,
                                              std::function<void(const OgpProject&, const QStringList&)> onCreated,
                                              QStringList paths) {
  if (!controller) co_return std::function<void()>{};
  auto creating = controller->createProject(name, autoDetectClosedEye);
  const std::optional<OgpProject> project = co_await creating;
  // An empty function stands for nothing to open: the controller is gone, no project was created,
  // or nobody listens.
  if (!project || !onCreated) co_return std::function<void()>{};
  // The call is returned rather than made, so that the dialog can close before the project opens.
  // It holds its own copies of the project and the paths.
  std::function<void()> open = [onCreated, created = *project, paths] { onCreated(created, paths); };
  co_return open;
}

QCoro::Task<> renameWith(QPointer<OgpProjectController> controller, std::int64_t projectId, QString name) {
  if (!controller) co_return;
  auto renaming = controller->renameProject(projectId, name);
  co_await renaming;
}

}  // namespace

QPointer<ProjectNameDialog> showOgpCreateProjectDialog(QWidget* context, OgpProjectDialogContext dialogContext,
                                                       QString initialName, QStringList initialImportPaths) {
  const QPointer<OgpProjectController> controller = dialogContext.controller;
  return showProjectCreateDialog(
      context, flowOf(dialogContext),
      ProjectCreateCalls{
          .isLoading = [controller]() -> std::optional<bool> {
            // No value, as distinct from false, tells the dialog that there is no controller left
            // to ask.
            if (!controller) return std::nullopt;
            return controller->isLoading();
          },
          .create =
              [controller, onCreated = dialogContext.onCreated, paths = std::move(initialImportPaths)](
                  QString name, bool autoDetectClosedEye) {
                // onCreated and paths are copied, not moved, so a further call from the same
                // dialog still has them.
                return createWith(controller, std::move(name), autoDetectClosedEye, onCreated, paths);
              },
      },
      ProjectCreateDialogOptions{.initialName = std::move(initialName),
                                 .checkBoxText = QStringLiteral("自动检测闭眼")});
}

QPointer<ProjectNameDialog> showOgpRenameProjectDialog(QWidget* context, OgpProjectDialogContext dialogContext,
                                                       OgpProject project) {
  const QPointer<OgpProjectController> controller = dialogContext.controller;
  // Only the id is captured for the rename; the name from the project passed in serves as the
  // dialog's starting text.
  return showProjectRenameDialog(context, flowOf(dialogContext), project.name,
                                 [controller, projectId = project.id](QString name) {
                                   return renameWith(controller, projectId, std::move(name));
                                 });
}
