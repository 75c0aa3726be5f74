/*
 * Hands the home frame a builder that makes the pane around one project list controller shared
 * through the registry. Each call of the builder looks the controller up, or registers it first,
 * then copies the hooks and fills in the default help opener. With no controller it returns null
 * and builds no pane.
 */
#include "pick_photo/page/pane/pp_home_pane.h"

#include "page/home/home_pane_help.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

// An already registered controller wins, and the deps of that later call are dropped unused.
PpProjectController* registeredPpProjectController(ServiceRegistry& registry, PpProjectControllerDeps deps) {
  if (auto* registered = registry.find<PpProjectController>()) return registered;
  return registry.put(std::make_unique<PpProjectController>(std::move(deps)));
}

HomePaneBuilder ppHomePane(PpHomePaneDeps deps) {
  return [deps = std::move(deps)]() -> std::unique_ptr<QWidget> {
    PpProjectController* controller = registeredPpProjectController(
        deps.services.registry(),
        PpProjectControllerDeps{.database = deps.services.database, .events = deps.services.events, .clock = deps.services.cloud.clock});
    if (!controller) return nullptr;
    PpProjectPaneHooks hooks = deps.hooks;
    if (!hooks.openHelpDocument) {
      hooks.openHelpDocument = [cloud = deps.services.cloud](QWidget* context, const QString& docId) {
        openHomePaneHelpDocument(context, cloud, docId);
      };
    }
    // The members left null or empty here get their defaults in the pane itself. The router is
    // called at each probe, so the answer follows the current route.
    return std::make_unique<PpProjectPane>(PpProjectPaneDeps{
        .controller = controller,
        .database = &deps.services.database,
        .events = &deps.services.events,
        .clock = deps.services.cloud.clock,
        .server = deps.server,
        .view = nullptr,
        .retouchPresets = deps.retouchPresets,
        .pickFolder = {},
        .isTopmost = [router = deps.services.router](const QWidget* view) { return isViewOnTopmostRoute(view, router()); },
        .debugLog = {},
        .hooks = std::move(hooks),
    });
  };
}
