/*
 * Connects the shared create and rename dialogs to the face-clustering controller. Each show
 * function hands the shared flow a context and callbacks, and these end in createWith() or
 * renameWith(). The controller is held through a QPointer and tested at each use, because it may
 * be destroyed while a dialog is open.
 */
#include "face_cluster/page/pane/fc_project_dialogs.h"

#include <qcoro/qcorotask.h>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/project_card/project_name_flows.h"

namespace {

ProjectNameFlowContext flowOf(const FcProjectDialogContext& context) {
  return {.clock = context.clock, .view = context.view, .debugLog = context.debugLog, .logPrefix = QStringLiteral("fc")};
}

// Returns the step that opens the project and does not run it, so the caller decides when. An
// empty function means there is nothing to open: the controller is gone, no project came back or
// onCreated is not set. Parameters are taken by value because the coroutine needs them after the
// await.
QCoro::Task<std::function<void()>> createWith(QPointer<FcProjectController> controller, QString name,
                                              std::function<void(const Project&, const QStringList&)> onCreated,
                                              QStringList paths) {
  if (!controller) co_return std::function<void()>{};
  auto creating = controller->createProject(name, std::nullopt);
  const std::optional<Project> project = co_await creating;
  if (!project || !onCreated) co_return std::function<void()>{};
  // Captures copies, since the function is called after this coroutine's frame has ended.
  std::function<void()> open = [onCreated, created = *project, paths] { onCreated(created, paths); };
  co_return open;
}

QCoro::Task<> renameWith(QPointer<FcProjectController> controller, std::int64_t projectId, QString name) {
  if (!controller) co_return;
  auto renaming = controller->renameProject(projectId, name);
  co_await renaming;
}

}  // namespace

QPointer<ProjectNameDialog> showFcCreateProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                      QString initialName, QStringList initialImportPaths) {
  const QPointer<FcProjectController> controller = dialogContext.controller;
  return showProjectCreateDialog(
      context, flowOf(dialogContext),
      ProjectCreateCalls{
          .isLoading = [controller]() -> std::optional<bool> {
            // Tells a controller that is gone from one still loading (true) or ready (false).
            if (!controller) return std::nullopt;
            return controller->isLoading();
          },
          .create =
              [controller, onCreated = dialogContext.onCreated, paths = std::move(initialImportPaths)](QString name,
                                                                                                      bool) {
                // `onCreated` and `paths` are copied on each call, so a further call still has
                // them.
                return createWith(controller, std::move(name), onCreated, paths);
              },
      },
      ProjectCreateDialogOptions{.initialName = std::move(initialName), .checkBoxText = {}});
}

QPointer<ProjectNameDialog> showFcRenameProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                      Project project) {
  const QPointer<FcProjectController> controller = dialogContext.controller;
  return showProjectRenameDialog(context, flowOf(dialogContext), project.name,
                                 [controller, projectId = project.id](QString name) {
                                   return renameWith(controller, projectId, std::move(name));
                                 });
}
