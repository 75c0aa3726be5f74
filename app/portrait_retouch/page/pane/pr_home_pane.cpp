#include "portrait_retouch/page/pane/pr_home_pane.h"

#include "page/home/home_project_pane.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/page/pane/pr_project_pane.h"

HomePaneBuilder prHomePane(PrHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    PrProjectController* controller = registeredPrProjectController(
        deps.registry(),
        PrProjectControllerDeps{.database = deps.database, .events = deps.events, .clock = deps.cloud.clock ? deps.cloud.clock : systemAppClock()});
    if (!controller) return nullptr;
    return buildHomeProjectPane<PrProjectPane>(*controller, deps.cloud, deps.router, deps.openProject);
  };
}
