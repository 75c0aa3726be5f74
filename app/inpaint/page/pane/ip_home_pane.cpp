/*
 * Returns a builder that, at each call, looks up the shared project list controller and builds the
 * pane over it, or returns null without one; the dependencies live inside the builder.
 */
#include "inpaint/page/pane/ip_home_pane.h"

#include "inpaint/controller/ip_project_controller.h"
#include "inpaint/page/pane/ip_project_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder ipHomePane(IpHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    IpProjectController* controller = registeredIpProjectController(
        deps.services.registry(), IpProjectControllerDeps{.database = deps.services.database, .events = deps.services.events});
    if (!controller) return nullptr;
    return buildHomeProjectPane<IpProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
