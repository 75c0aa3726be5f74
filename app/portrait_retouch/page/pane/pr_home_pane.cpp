/*
 * Packs the pane's dependencies into a builder that looks up the project controller and creates
 * the widget when called, not when the builder is made.
 */
#include "portrait_retouch/page/pane/pr_home_pane.h"

#include "page/home/home_project_pane.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/page/pane/pr_project_pane.h"

HomePaneBuilder prHomePane(PrHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    // Services that carry no clock of their own fall back to the system clock.
    PrProjectController* controller = registeredPrProjectController(
        deps.services.registry(),
        PrProjectControllerDeps{.database = deps.services.database, .events = deps.services.events, .clock = deps.services.cloud.clock ? deps.services.cloud.clock : systemAppClock()});
    if (!controller) return nullptr;
    return buildHomeProjectPane<PrProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
