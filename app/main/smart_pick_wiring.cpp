/*
 * Connects smart pick's home pane to its detail pages, lending them all the same analysis engine.
 * The image cache is asked for when a project opens, not when the pane is built.
 */
#include "main/smart_pick_wiring.h"

#include "main/app_tool_context.h"
#include "service/native/model_init_manager.h"
#include "smart_pick/page/detail/sp_project_detail_route.h"
#include "smart_pick/page/pane/sp_home_pane.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "utils/event_bus.h"

// The context is kept by reference and the engine's readiness check keeps the address of its
// models, so both must outlive this object.
SmartPickWiring::SmartPickWiring(const AppToolContext& context, std::function<DecodedImageCache&()> images)
    : _context(context),
      _images(std::move(images)),
      _engine(std::make_unique<SpBridgeAnalysisEngine>([models = &context.models] { return models->basicModelsLoaded(); })) {}

SmartPickWiring::~SmartPickWiring() = default;

// The callback captures this object, so the wiring must outlive the pane built here.
HomePaneBuilder SmartPickWiring::pane() {
  return spHomePane({
      .services = _context.paneServices(),
      .openProject =
          [this](const SpProject& project, const QStringList& initialImportPaths) {
            openSpProjectDetailPage(
                SpProjectDetailAppServices{
                    .registry = _context.registryLookup(),
                    .router = _context.routerLookup(),
                    .chrome = _context.chrome(),
                    .database = _context.database,
                    .events = bus(),
                    .engine = *_engine,
                    .images = _images(),
                    .clock = _context.clock,
                },
                project, initialImportPaths);
          },
  });
}
