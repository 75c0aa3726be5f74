#include "optimal_group_photo/page/pane/ogp_home_pane.h"

#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "page/home/home_pane_help.h"
#include "routes/topmost_route.h"

HomePaneBuilder ogpHomePane(OgpHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    OgpProjectController* controller = registeredOgpProjectController(
        deps.registry(), OgpProjectControllerDeps{.database = deps.database, .events = deps.events});
    if (!controller) return nullptr;
    const std::function<const AppRouter*()> router = deps.router;
    const CloudServiceContext cloud = deps.cloud;
    auto pane = std::make_unique<OgpProjectPane>(OgpPaneDeps{
        .controller = controller,
        .view = nullptr,
        .clock = cloud.clock,
        .openHelpDocument = [cloud](QWidget* context,
                                    const QString& docId) { openHomePaneHelpDocument(context, cloud, docId); },
        .isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router()); },
        .debugLog = nullptr,
    });
    if (deps.openProject) QObject::connect(pane.get(), &OgpProjectPane::openProjectRequested, pane.get(), deps.openProject);
    return pane;
  };
}
