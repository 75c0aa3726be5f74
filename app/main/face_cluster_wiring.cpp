#include "main/face_cluster_wiring.h"

#include "bridge_client/engine_lib.h"
#include "face_cluster/page/fc_project_detail_route.h"
#include "face_cluster/page/pane/face_cluster_home_pane.h"
#include "main/app_tool_context.h"
#include "service/native/person_name_extractor.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

HomePaneBuilder faceClusterPaneWiring(const AppToolContext& context) {
  return faceClusterHomePane({
      .services = context.paneServices(),
      .openProject =
          [&context](const Project& project, const QStringList& initialImportPaths) {
            openFcProjectDetailPage(
                FcProjectDetailAppServices{
                    .registry = context.registryLookup(),
                    .router = context.routerLookup(),
                    .chrome = context.chrome(),
                    .database = context.database,
                    .events = bus(),
                    .engine = engineClient(),
                    .nameExtractor = PersonNameExtractor::instance(),
                    .models = &context.models,
                    .telemetry = &TrackingService::instance(),
                    .engineErrors = &context.engineErrors,
                    .clock = context.clock,
                    .makeClusteredView = {},
                },
                project, initialImportPaths);
          },
  });
}
