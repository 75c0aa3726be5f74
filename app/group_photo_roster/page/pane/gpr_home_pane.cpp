#include "group_photo_roster/page/pane/gpr_home_pane.h"

#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/page/pane/gpr_project_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder gprHomePane(GprHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    ServiceRegistry& registry = deps.registry();
    GprProjectController* controller = registeredGprProjectController(
        registry, GprProjectControllerDeps{
                      .database = deps.database,
                      .events = deps.events,
                      .closeDetailController =
                          [registry = deps.registry](const QString& tag) {
                            registry().remove<GprProjectDetailController>(tag);
                          },
                      .clock = deps.cloud.clock ? deps.cloud.clock : systemAppClock(),
                  });
    if (!controller) return nullptr;
    return buildHomeProjectPane<GprProjectPane>(*controller, deps.cloud, deps.router, deps.openProject);
  };
}
