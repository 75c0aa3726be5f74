/*
 * Creates the matting engine client, the shared state and the specifications store with the
 * wiring, and lends the same three to each detail page. The remaining services are looked up when
 * a project opens.
 */
#include "main/portrait_matting_wiring.h"

#include "main/app_tool_context.h"
#include "portrait_matting/page/detail/pm_project_detail_route.h"
#include "portrait_matting/page/pane/pm_home_pane.h"
#include "portrait_matting/service/id_photo_spec_service.h"
#include "portrait_matting/service/pm_matting_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "utils/event_bus.h"

// The cloud context is fetched once, here, so `context` must be able to supply it by the time the
// wiring is constructed.
PortraitMattingWiring::PortraitMattingWiring(const AppToolContext& context)
    : _context(context),
      _engine(std::make_unique<PmBridgeMattingEngine>()),
      _state(std::make_shared<PmMattingServiceState>()),
      _specs(std::make_unique<PmIdPhotoSpecsStore>(context.cloud())) {}

// Defined where the engine and store types are complete, as their deletion requires.
PortraitMattingWiring::~PortraitMattingWiring() = default;

HomePaneBuilder PortraitMattingWiring::pane() {
  return pmHomePane({
      .services = _context.paneServices(),
      .openProject =
          [this](const PmProject& project, const QStringList& initialImportPaths) {
            // The engine and store are passed from the wiring's own members, reached through
            // `this`; it must outlive the pane and its callback.
            openPmProjectDetailPage(
                PmProjectDetailAppServices{
                    .router = _context.routerLookup(),
                    .database = _context.database,
                    .events = bus(),
                    .engine = *_engine,
                    .mattingState = _state,
                    .specs = *_specs,
                    .downloads = &_context.downloads,
                    .detachedTasks = &_context.detachedTasks,
                    .clock = _context.clock,
                },
                project, initialImportPaths);
          },
  });
}
