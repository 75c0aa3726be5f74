#include "face_cluster/page/pane/face_cluster_home_pane.h"

#include "face_cluster/controller/fc_project_controller.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "page/home/home_pane_help.h"
#include "routes/topmost_route.h"


HomePaneBuilder faceClusterHomePane(FcHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    const std::function<const AppRouter*()> router = deps.router;
    const CloudServiceContext cloud = deps.cloud;
    auto pane = std::make_unique<FaceClusterPane>(FcPaneDeps{
        .controller = &registeredFcProjectController(
            deps.registry(), FcProjectControllerDeps{.database = deps.database, .events = deps.events}),
        .view = nullptr,
        .clock = cloud.clock,
        .openHelpDocument = [cloud](QWidget* context,
                                    const QString& docId) { openHomePaneHelpDocument(context, cloud, docId); },
        .isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router()); },
        .debugLog = nullptr,
    });
    if (deps.openProject) QObject::connect(pane.get(), &FaceClusterPane::openProjectRequested, pane.get(), deps.openProject);
    return pane;
  };
}
