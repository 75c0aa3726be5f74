/*
 * Returns a builder that looks up or registers the project list controller only when it is called,
 * not when it is made, and builds the pane over it, or returns null when there is no controller.
 */
#include "optimal_group_photo/page/pane/ogp_home_pane.h"

#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder ogpHomePane(OgpHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    OgpProjectController* controller = registeredOgpProjectController(
        deps.services.registry(), OgpProjectControllerDeps{.database = deps.services.database, .events = deps.services.events});
    if (!controller) return nullptr;
    return buildHomeProjectPane<OgpProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
