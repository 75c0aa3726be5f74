#include "face_cluster/page/fc_project_detail_route.h"

#include <QPointer>

#include "face_cluster/controller/fc_project_detail_controller.h"
#include "data/app_database.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/image_detail_sidebar.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "service/native/model_init_manager.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

namespace {

// The clustered view with the photo sidebar, over the app's database and bus.
FcClusteredViewFactory appClusteredView(ServiceRegistry* registry, std::shared_ptr<AppClock> clock) {
  return [registry, clock](const Project& project) -> std::unique_ptr<QWidget> {
    FcClusteredViewContext context;
    context.registry = registry;
    context.clock = clock;
    context.makeSidebar = [registry, clock](const FcClusteredViewScope& scope) -> std::unique_ptr<QWidget> {
      return std::make_unique<ImageDetailSidebar>(
          FcImageDetailSidebarContext::forClusteredView(scope, clock, registry));
    };
    return std::make_unique<ClusteredView>(std::move(context), project);
  };
}

}  // namespace

FcProjectDetailPageDeps fcProjectDetailPageDeps(const FcProjectDetailAppServices& services) {
  Q_ASSERT(services.models != nullptr);
  ModelInitManager* models = services.models;
  AppTelemetry* telemetry = services.telemetry;
  AiEngineErrorTracker* engineErrors = services.engineErrors;
  const std::shared_ptr<AppClock> clock = services.clock ? services.clock : systemAppClock();
  QPointer<AppRouter> router = &services.router();

  FcProjectDetailPageDeps deps;
  deps.registry = &services.registry();
  deps.makeController = [models, telemetry, engineErrors, clock](const Project& project, ViewUtil& view) {
    FcProjectDetailContext context{AppDatabase::instance(), FaceClusterService(), [models] { return models->isReady(); },
                                   view, bus(), clock};
    context.telemetry = telemetry;
    context.engineErrors = engineErrors;
    context.naming.modelPacks = FcModelPacks::over(*models);
    return std::make_unique<FcProjectDetailController>(project, std::move(context));
  };
  deps.chrome = services.chrome;
  deps.chrome.popRoute = [router] {
    if (router) router->pop();
  };
  deps.uncluster.clock = clock;
  deps.dialogs.clock = clock;  // the rest of the dialogs' services are the app's own
  deps.uncluster.isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router.data()); };
  deps.makeClusteredView = services.makeClusteredView ? services.makeClusteredView : appClusteredView(deps.registry, clock);
  return deps;
}

void openFcProjectDetailPage(const FcProjectDetailAppServices& services, const Project& project,
                             const QStringList& initialImportPaths) {
  std::optional<QStringList> paths;
  if (!initialImportPaths.isEmpty()) paths = initialImportPaths;
  services.router().pushPage(std::make_unique<FcProjectDetailPage>(fcProjectDetailPageDeps(services), project, paths),
                             QString::fromLatin1(kFcProjectDetailLocation));
}
