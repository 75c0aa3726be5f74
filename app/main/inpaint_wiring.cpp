#include "main/inpaint_wiring.h"

#include "inpaint/page/ip_project_detail_route.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "inpaint/service/inpaint_service.h"
#include "inpaint/service/ip_inpaint_engine.h"
#include "main/app_tool_context.h"
#include "service/tracking/tracking_service.h"
#include "utils/event_bus.h"

InpaintWiring::InpaintWiring(const AppToolContext& context)
    : _context(context),
      _engine(std::make_unique<IpBridgeInpaintEngine>()),
      _packs(std::make_unique<IpModelInitPacks>(context.models)),
      _service(std::make_unique<InpaintService>(std::make_shared<InpaintServiceState>(), *_engine, *_packs)) {}

InpaintWiring::~InpaintWiring() = default;

HomePaneBuilder InpaintWiring::pane() {
  return ipHomePane({
      .services = _context.paneServices(),
      .openProject =
          [this](const IpProject& project, const QStringList& initialImportPaths) {
            openIpProjectDetailPage(
                IpProjectDetailAppServices{
                    .router = _context.routerLookup(),
                    .database = _context.database,
                    .events = bus(),
                    .service = *_service,
                    .telemetry = TrackingService::instance(),
                    .http = &_context.http,
                    .clock = _context.clock,
                },
                project, initialImportPaths);
          },
  });
}
