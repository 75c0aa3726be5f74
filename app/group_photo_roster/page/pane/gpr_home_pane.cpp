/*
 * Returns a builder that owns its dependencies and can be run more than once: each run finds or
 * registers the project list controller and wraps it in a new pane.
 */
#include "group_photo_roster/page/pane/gpr_home_pane.h"

#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/page/pane/gpr_project_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder gprHomePane(GprHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    ServiceRegistry& registry = deps.services.registry();
    // These dependencies count only when the controller is first created; if one is already
    // registered, they are dropped unused.
    GprProjectController* controller = registeredGprProjectController(
        registry, GprProjectControllerDeps{
                      .database = deps.services.database,
                      .events = deps.services.events,
                      .closeDetailController =
                          [registry = deps.services.registry](const QString& tag) {
                            // The registry is asked for at the time of closing, through the copied
                            // accessor, so no reference to it is kept.
                            registry().remove<GprProjectDetailController>(tag);
                          },
                      .clock = deps.services.cloud.clock ? deps.services.cloud.clock : systemAppClock(),
                  });
    if (!controller) return nullptr;
    return buildHomeProjectPane<GprProjectPane>(*controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
