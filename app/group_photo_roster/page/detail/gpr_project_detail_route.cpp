#include "group_photo_roster/page/detail/gpr_project_detail_route.h"

#include <QPointer>

#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/page/gpr_progress_dialog.h"
#include "group_photo_roster/page/gpr_row_count_dialog.h"
#include "routes/app_router.h"
#include "service/native/model_init_manager.h"

GprProjectDetailPageDeps gprProjectDetailPageDeps(const GprProjectDetailAppServices& services) {
  Q_ASSERT(services.clock);
  QPointer<AppRouter> router = &services.router();
  GprProjectDetailPageDeps deps;
  deps.registry = &services.registry();
  deps.clock = services.clock;
  deps.makeController = [services](const GprProject& project, QWidget&) {
    ModelInitManager& models = services.models;
    EventBus& events = services.events;
    return std::make_unique<GprProjectDetailController>(
        project, GprProjectDetailControllerDeps{
                     .database = services.database,
                     .events = events,
                     .view = services.view,
                     .engine = services.engine,
                     .telemetry = services.telemetry,
                     .nameExtractor = services.nameExtractor,
                     .ensurePack = [&models](QString pack) { return models.ensurePack(std::move(pack)); },
                     .releasePack = [&models](QString pack) { return models.releasePack(std::move(pack)); },
                     .enginesReady = [&models] { return models.isReady(); },
                     .enginesLoaded = [&models] { return models.basicModelsLoaded(); },
                     .clock = services.clock,
                     .openProgressDialog =
                         [&events](QWidget& page, std::int64_t projectId, std::function<void()> onCancel) {
                           GprProgressDialog::open(&page, std::make_unique<GprProgressDialog>(projectId, std::move(onCancel), events));
                         },
                     .askRowCount = &GprRowCountDialog::ask,
                 });
  };
  deps.chrome = services.chrome;
  deps.chrome.popRoute = [router] {
    if (router) router->pop();
  };
  return deps;
}

void openGprProjectDetailPage(const GprProjectDetailAppServices& services, const GprProject& project,
                              const QStringList& initialImportPaths) {
  std::optional<QStringList> paths;
  if (!initialImportPaths.isEmpty()) paths = initialImportPaths;
  services.router().pushPage(std::make_unique<GprProjectDetailPage>(gprProjectDetailPageDeps(services), project, std::move(paths)),
                             QString::fromLatin1(kGprProjectDetailLocation));
}
