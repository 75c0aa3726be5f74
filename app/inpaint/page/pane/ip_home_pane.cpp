#include "inpaint/page/pane/ip_home_pane.h"

#include "inpaint/controller/ip_project_controller.h"
#include "inpaint/page/pane/ip_project_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder ipHomePane(IpHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    IpProjectController* controller = registeredIpProjectController(
        deps.registry(), IpProjectControllerDeps{.database = deps.database, .events = deps.events});
    if (!controller) return nullptr;
    return buildHomeProjectPane<IpProjectPane>(*controller, deps.cloud, deps.router, deps.openProject);
  };
}
