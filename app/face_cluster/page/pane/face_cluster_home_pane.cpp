/*
 * Returns a builder that owns its dependencies and, each time it runs, finds or registers the
 * shared list controller before building the pane, so rebuilt panes work on the same project list.
 */
#include "face_cluster/page/pane/face_cluster_home_pane.h"

#include "face_cluster/controller/fc_project_controller.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "page/home/home_project_pane.h"

HomePaneBuilder faceClusterHomePane(FcHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    FcProjectController& controller = registeredFcProjectController(
        deps.services.registry(), FcProjectControllerDeps{.database = deps.services.database, .events = deps.services.events});
    return buildHomeProjectPane<FaceClusterPane>(controller, deps.services.cloud, deps.services.router, deps.openProject);
  };
}
