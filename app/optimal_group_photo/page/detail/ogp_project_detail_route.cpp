/*
 * Wires a project page to the running app and pushes it on the router. Each opening builds one
 * shared set of engine clients, and the page's controllers are made later by factories that hold a
 * share of it. The app's own services are held by reference or plain pointer and must outlive the
 * page, while the router is tracked by a guarded pointer, so callbacks that fire after it is gone
 * do nothing. The registry and router are asked for during the opening itself, so both must exist
 * by then.
 */
#include "optimal_group_photo/page/detail/ogp_project_detail_route.h"

#include <QPointer>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/page/detail/ogp_detail_ai_image_services.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "service/native/model_init_manager.h"
#include "utils/app_clock.h"

namespace {

// The engine as one page's controllers use it; kept by the page until both controllers are gone.
struct OgpPageEngines {
  OgpPageEngines(EngineApiClient& client, ModelInitManager& models)
      : packs(models), service(client, packs), detail(client, service), import(client) {}
  // The order of these members matters, because C++ builds them as declared: service takes packs,
  // and detail takes service. Moving one up would hand it a reference to something not yet built.
  OgpModelInitPackGate packs;
  OptimalGroupPhotoService service;
  OgpDetailEngineClient detail;
  OgpImportEngineClient import;
};

}  // namespace

// The model manager and the clock must be set; Q_ASSERT checks this in debug builds only.
OgpProjectDetailPageDeps ogpProjectDetailPageDeps(const OgpProjectDetailAppServices& services) {
  Q_ASSERT(services.models != nullptr && services.clock);
  ModelInitManager* models = services.models;
  AppDatabase& database = services.database;
  EventBus& events = services.events;
  AppTelemetry* telemetry = services.telemetry;
  AiEngineErrorTracker* engineErrors = services.engineErrors;
  const std::shared_ptr<AppClock> clock = services.clock;
  // Shared, because the factories and the engine callbacks below run long after this function has
  // returned.
  const auto engines = std::make_shared<OgpPageEngines>(services.engine, *models);
  QPointer<AppRouter> router = &services.router();
  const OgpDetailAiImageServices ai{
      .storage = services.aiImageSettings,
      .clock = clock,
      .dialogContext = [router]() -> QWidget* { return router ? router->currentPage() : nullptr; },
      .openHelpDocument = services.openHelpDocument,
  };

  OgpProjectDetailPageDeps deps;
  deps.registry = &services.registry();
  deps.events = &events;
  deps.clock = clock;
  // Capturing database and events by reference is valid after the return: both are references
  // themselves, so the lambda refers to the app's objects and not to local variables.
  deps.makeDetailController = [&database, &events, engines, models, clock, telemetry, engineErrors, ai](
                                  const OgpProject& project, OgpDetailControllerServices lent) {
    OgpProjectDetailControllerDeps controllerDeps{
        .database = database,
        .events = events,
        .view = lent.view,
        .engine = engines->detail,
        .importEngine = engines->import,
        .packs = engines->packs,
        .basicModelsReady = [models] { return models->isReady(); },
        .clock = clock,
    };
    controllerDeps.basicModelsLoaded = [models] { return models->basicModelsLoaded(); };
    controllerDeps.displayCache = &lent.images;
    controllerDeps.engineErrors = engineErrors;
    controllerDeps.telemetry = telemetry;
    applyOgpDetailAiImageServices(controllerDeps, ai);
    return std::make_unique<OgpProjectDetailController>(project, std::move(controllerDeps));
  };
  deps.makeUnclusterController = [&database, &events, engines, clock](const OgpProject& project, QWidget* page) {
    // Tracked, so the overlay context becomes null once the page has been destroyed.
    QPointer<QWidget> context = page;
    OgpUnclusterControllerDeps controllerDeps{
        .database = database,
        .events = events,
        .engine = engines->import,
        .clock = clock,
        .runImport = [clock](QWidget* over, QStringList paths, std::function<void()> stopEngine,
                             OgpImageImportService& service) {
          return OgpImageImportUi::runWithDialog(over, std::move(paths), std::move(stopEngine), service, clock);
        },
    };
    controllerDeps.overlayContext = [context]() -> QWidget* { return context.data(); };
    // This controller receives its own share of the engines, so the import client it refers to
    // lasts as long as that share.
    controllerDeps.engineOwner = engines;
    return std::make_unique<OgpUnclusterController>(project, std::move(controllerDeps));
  };
  deps.engineHold.clearLayerCache = [engines] { return engines->detail.clearLayerCache(); };
  deps.engineHold.releasePack = [models](QString packName) { return models->releasePack(std::move(packName)); };
  deps.engineHold.detached = services.detachedTasks;
  deps.ensurePack = [models](QString packName) { return models->ensurePack(std::move(packName)); };
  deps.packRunsOnStandIns = [models](QString packName) { return models->packRunsOnStandIns(std::move(packName)); };
  deps.chrome = services.chrome;
  // Has to follow the copy of the chrome, which would otherwise overwrite this close action.
  deps.chrome.popRoute = [router] {
    if (router) router->pop();
  };
  deps.isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router.data()); };
  deps.settings = services.settings;
  deps.aiInpaint = ogpDetailAiInpaintPanelServices(ai);
  // The page's own share, which keeps the clients alive for controllers that only hold references
  // to them.
  deps.keepAlive = engines;
  return deps;
}

void openOgpProjectDetailPage(const OgpProjectDetailAppServices& services, const OgpProject& project,
                              const QStringList& initialImportPaths) {
  std::optional<QStringList> paths;
  // An empty list is passed on as no value at all, so the page can tell a plain opening from one
  // with photos to import.
  if (!initialImportPaths.isEmpty()) paths = initialImportPaths;
  services.router().pushPage(
      std::make_unique<OgpProjectDetailPage>(ogpProjectDetailPageDeps(services), project, std::move(paths)),
      QString::fromLatin1(kOgpProjectDetailLocation));
}
