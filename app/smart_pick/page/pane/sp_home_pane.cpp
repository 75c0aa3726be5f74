/*
 * Wraps the dependencies in a builder, so the controller is looked up, or registered, only when
 * that builder runs.
 */
#include "smart_pick/page/pane/sp_home_pane.h"

#include "page/home/home_project_pane.h"
#include "smart_pick/controller/sp_project_controller.h"
#include "smart_pick/page/pane/sp_project_pane.h"

HomePaneBuilder spHomePane(SpHomePaneDeps deps) {
  // The closure keeps its own `deps` and only copies from it, so it can build more than once.
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    SpProjectController* controller = registeredSpProjectController(
        deps.services.registry(), SpProjectControllerDeps{.database = deps.services.database, .events = deps.services.events});
    if (!controller) return nullptr;
    return buildHomeProjectPane<SpProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
