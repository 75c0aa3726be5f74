/*
 * Builds the pane at once but gathers a detail page's services only when a project is opened. The
 * engine client, the settings store and the start-up services are therefore looked up anew at each
 * opening, and the pane itself can be wired before they exist. The project and its initial import
 * paths pass straight through to the page.
 */
#include "main/optimal_group_photo_wiring.h"

#include "bridge_client/engine_lib.h"
#include "main/app_startup_services.h"
#include "main/app_tool_context.h"
#include "main/opened_app_storage.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_route.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "page/home/home_pane_help.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

// `context` is captured by reference and read at each opening, so it must outlive the pane and its
// callback.
HomePaneBuilder optimalGroupPhotoPaneWiring(const AppToolContext& context) {
  return ogpHomePane({
      .services = context.paneServices(),
      .openProject =
          [&context](const OgpProject& project, const QStringList& initialImportPaths) {
            // Two of these may be null: the AI image settings without start-up services, and the
            // settings store while none is open.
            openOgpProjectDetailPage(
                OgpProjectDetailAppServices{
                    .registry = context.registryLookup(),
                    .router = context.routerLookup(),
                    .chrome = context.chrome(),
                    .database = context.database,
                    .events = bus(),
                    .engine = engineClient(),
                    .models = &context.models,
                    .telemetry = &TrackingService::instance(),
                    .engineErrors = &context.engineErrors,
                    .clock = context.clock,
                    .aiImageSettings = context.startupServices ? &context.startupServices->aiImageApiSettings() : nullptr,
                    .openHelpDocument =
                        [cloud = context.cloud()](QWidget* dialogParent, QString docId) {
                          openHomePaneHelpDocument(dialogParent, cloud, std::move(docId));
                        },
                    .settings = openedAppStorage(),
                    .detachedTasks = &context.detachedTasks,
                },
                project, initialImportPaths);
          },
  });
}
