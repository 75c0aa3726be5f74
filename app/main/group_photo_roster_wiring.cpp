#include "main/group_photo_roster_wiring.h"

#include "bridge_client/engine_lib.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/page/detail/gpr_project_detail_route.h"
#include "group_photo_roster/page/pane/gpr_home_pane.h"
#include "main/app_tool_context.h"
#include "page/component/common/overlay_view_util.h"
#include "service/native/person_name_extractor.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

GroupPhotoRosterWiring::GroupPhotoRosterWiring(const AppToolContext& context)
    : _context(context), _view(std::make_unique<OverlayViewUtil>(nullptr, context.clock)) {}

GroupPhotoRosterWiring::~GroupPhotoRosterWiring() = default;

HomePaneBuilder GroupPhotoRosterWiring::pane() {
  return gprHomePane({
      .services = _context.paneServices(),
      .openProject =
          [this](const GprProject& project, const QStringList& initialImportPaths) {
            if (!_engine) _engine = std::make_unique<GprDetailEngineClient>(engineClient());
            openGprProjectDetailPage(
                GprProjectDetailAppServices{
                    .registry = _context.registryLookup(),
                    .router = _context.routerLookup(),
                    .chrome = _context.chrome(),
                    .database = _context.database,
                    .events = bus(),
                    .engine = *_engine,
                    .view = *_view,
                    .telemetry = TrackingService::instance(),
                    .nameExtractor = PersonNameExtractor::instance(),
                    .models = _context.models,
                    .clock = _context.clock,
                },
                project, initialImportPaths);
          },
  });
}
