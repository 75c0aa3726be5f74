#include "face_cluster/page/fc_project_detail_route.h"

#include <QPointer>

#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/face_repository.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/image_detail_sidebar.h"
#include "face_cluster/service/fc_export_backend.h"
#include "page/component/common/overlay_view_util.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "service/native/model_init_manager.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

namespace {

// The clustered view with the photo sidebar, over the app's database and bus.
FcClusteredViewFactory appClusteredView(ServiceRegistry* registry, AppDatabase& database, EventBus& events,
                                        std::shared_ptr<AppClock> clock) {
  return [registry, &database, &events, clock](const Project& project) -> std::unique_ptr<QWidget> {
    FcClusteredViewContext context;
    context.registry = registry;
    context.makeController = [&database, &events, clock](const Project& shown) {
      return std::make_unique<FcClusteredController>(shown, database, events, clock);
    };
    context.events = &events;
    context.clock = clock;
    auto faces = std::make_shared<FaceRepository>(database);
    context.loadFaces = [faces](std::int64_t imageId) { return faces->getImageFaces(imageId); };
    auto clusters = std::make_shared<ClusterRepository>(database, clock);
    context.makeSidebar = [registry, clock, clusters](const FcClusteredViewScope& scope) -> std::unique_ptr<QWidget> {
      FcImageDetailSidebarContext sidebar = FcImageDetailSidebarContext::forClusteredView(scope, clock, registry);
      sidebar.loadClusterName = [clusters](std::int64_t clusterId) { return clusters->getClusterName(clusterId); };
      return std::make_unique<ImageDetailSidebar>(std::move(sidebar));
    };
    return std::make_unique<ClusteredView>(std::move(context), project);
  };
}

// The not-yet-clustered view's controller, over the app's database and bus.
std::function<std::unique_ptr<FcUnclusterController>(const Project&)> appUnclusterController(
    AppDatabase& database, EventBus& events, std::shared_ptr<AppClock> clock) {
  return [&database, &events, clock](const Project& project) {
    return std::make_unique<FcUnclusterController>(
        project, FcUnclusterControllerDeps{.database = database,
                                           .events = events,
                                           .clock = clock,
                                           .view = std::make_shared<OverlayViewUtil>()});  // the app-wide bars
  };
}

}  // namespace

FcProjectDetailPageDeps fcProjectDetailPageDeps(const FcProjectDetailAppServices& services) {
  Q_ASSERT(services.models != nullptr && services.clock);
  ModelInitManager* models = services.models;
  AppTelemetry* telemetry = services.telemetry;
  AiEngineErrorTracker* engineErrors = services.engineErrors;
  const std::shared_ptr<AppClock> clock = services.clock;
  QPointer<AppRouter> router = &services.router();

  AppDatabase& database = services.database;
  EventBus& events = services.events;
  EngineApiClient& engine = services.engine;
  PersonNameExtractor& nameExtractor = services.nameExtractor;

  FcProjectDetailPageDeps deps;
  deps.registry = &services.registry();
  deps.makeController = [&database, &events, &engine, &nameExtractor, models, telemetry, engineErrors, clock](
                            const Project& project, ViewUtil& view) {
    FcProjectDetailContext context{database, FaceClusterService(engine), [models] { return models->isReady(); },
                                   view, events, clock};
    context.enginesLoaded = [models] { return models->basicModelsLoaded(); };
    context.telemetry = telemetry;
    context.engineErrors = engineErrors;
    context.exportBackend = std::make_shared<FcExportBackend>(&engine, engineErrors);
    context.naming.modelPacks = FcModelPacks::over(*models);
    context.naming.nameExtractor = &nameExtractor;
    return std::make_unique<FcProjectDetailController>(project, std::move(context));
  };
  deps.chrome = services.chrome;
  deps.chrome.popRoute = [router] {
    if (router) router->pop();
  };
  deps.uncluster.makeController = appUnclusterController(database, events, clock);
  deps.uncluster.clock = clock;
  deps.dialogs.database = &database;
  deps.dialogs.events = &events;
  deps.dialogs.clock = clock;  // the rest of the dialogs' services are the app's own
  deps.uncluster.isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router.data()); };
  deps.makeClusteredView = services.makeClusteredView ? services.makeClusteredView
                                                      : appClusteredView(deps.registry, database, events, clock);
  return deps;
}

void openFcProjectDetailPage(const FcProjectDetailAppServices& services, const Project& project,
                             const QStringList& initialImportPaths) {
  std::optional<QStringList> paths;
  if (!initialImportPaths.isEmpty()) paths = initialImportPaths;
  services.router().pushPage(std::make_unique<FcProjectDetailPage>(fcProjectDetailPageDeps(services), project, paths),
                             QString::fromLatin1(kFcProjectDetailLocation));
}
