/*
 * Returns a builder that holds the deps by value and, on each run, finds or registers the project
 * list controller, then builds the pane over it; without a controller the result is null.
 */
#include "portrait_matting/page/pane/pm_home_pane.h"

#include "page/home/home_project_pane.h"
#include "portrait_matting/controller/pm_project_controller.h"
#include "portrait_matting/page/pane/pm_project_pane.h"

HomePaneBuilder pmHomePane(PmHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    PmProjectController* controller = registeredPmProjectController(
        deps.services.registry(), PmProjectControllerDeps{.database = deps.services.database, .events = deps.services.events});
    if (!controller) return nullptr;
    return buildHomeProjectPane<PmProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
