/*
 * Wires the tools pane and supplies the one tool it asks for by key. The key "jigsaw" is answered
 * with a function that opens the dialog; another key gets an empty function. Both callbacks hold
 * `this`, so the wiring must outlive the pane.
 */
#include "main/photo_tools_wiring.h"

#include "bridge_client/engine_lib.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "main/app_tool_context.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_system.h"
#include "photo_tools/page/tools_home_pane.h"
#include "service/tracking/tracking_service.h"

PhotoToolsWiring::PhotoToolsWiring(const AppToolContext& context) : _context(context) {}

// Defined here because deleting the held ViewUtil needs its complete type, which the header only
// declares.
PhotoToolsWiring::~PhotoToolsWiring() = default;

QCoro::Task<> PhotoToolsWiring::openJigsawTool(QWidget* dialogParent) {
  // Built from the window of the first parent and kept; later openings reuse it whatever parent
  // they pass.
  if (!_jigsawFeedback) _jigsawFeedback = std::make_unique<OverlayViewUtil>(dialogParent->window(), _context.clock);
  JigsawToolDeps tool = jigsawSystemDeps(_context.session, systemFilePickers());
  tool.viewUtil = _jigsawFeedback.get();
  tool.telemetry = &TrackingService::instance();
  tool.clock = _context.clock;
  JigsawDialogDeps dialog;
  dialog.pickers = systemFilePickers();
  // Copied before `tool` is moved into the call below, so both dependency sets hold the fetcher.
  dialog.fetchSvg = tool.fetchSvgText;
  dialog.revealFile = [](QString path) { return ViewUtilSystem::revealFile(path); };
  dialog.viewUtil = _jigsawFeedback.get();
  return showJigsawToolDialog(dialogParent, std::move(tool), std::move(dialog));
}

HomePaneBuilder PhotoToolsWiring::pane() {
  return ptToolsHomePane({
      .registry = _context.registryLookup(),
      .telemetry = &TrackingService::instance(),
      .clock = _context.clock,
      .engine = []() -> EngineApiClient& { return engineClient(); },
      .tasks = &_context.detachedTasks,
      .otherTool = [this](const QString& key) -> std::function<QCoro::Task<>(QWidget*)> {
        if (key != QStringLiteral("jigsaw")) return {};
        return [this](QWidget* dialogParent) { return openJigsawTool(dialogParent); };
      },
  });
}
