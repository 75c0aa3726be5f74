/*
 * Builds the pane and, for each project opened from it, a set of services for the detail page. The
 * engine client is asked for inside the callback, so building the pane does not need a loaded
 * engine.
 */
#include "main/portrait_retouch_wiring.h"

#include "bridge_client/engine_lib.h"
#include "main/app_tool_context.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

// Both parameters are captured by reference and used long after this function returns; the caller
// must keep them alive as long as the pane and its callback.
HomePaneBuilder portraitRetouchPaneWiring(const AppToolContext& context, PickProjectHandoff& pickProjects) {
  return prHomePane({
      .services = context.paneServices(),
      .openProject =
          [&context, &pickProjects](const PrProject& project, const QStringList& initialImportPaths) {
            openPrProjectDetailPage(
                PrProjectDetailAppServices{
                    .router = context.routerLookup(),
                    .chrome = context.chrome(),
                    .database = context.database,
                    .events = bus(),
                    .engine = engineClient(),
                    .models = &context.models,
                    .clock = context.clock,
                    .detachedTasks = &context.detachedTasks,
                    .pickers = {},
                    .telemetry = &TrackingService::instance(),
                    .pickProjects = &pickProjects,
                },
                project, initialImportPaths);
          },
  });
}
