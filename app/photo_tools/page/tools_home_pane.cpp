/*
 * Turns the key of a clicked tool card into that tool's dialog. The builder puts its dependencies
 * in one shared state, which the pane's click callback also holds, so panes built later reuse the
 * same engine image tools and feedback host. Both of those are made on first use. A click runs
 * through `open`, which matches the key, assembles the environment and returns the dialog's task,
 * and the task is then handed to the app's task keeper.
 */
#include "photo_tools/page/tools_home_pane.h"

#include "bridge_client/engine_image_tools_api.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_system.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/image_split_tool_dialog.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "photo_tools/page/tools_pane.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "routes/service_registry.h"
#include "utils/detached_tasks.h"

namespace {

// What the pane's dialogs share for the app's life: the engine's image tools and the info bars' host.
struct ToolsPaneState {
  explicit ToolsPaneState(PtToolsHomePaneDeps made) : deps(std::move(made)) {}

  EngineImageToolsApi& api() {
    // Asked for on the first tool that needs it, not when the pane is built, because the engine's
    // client exists only after start-up has loaded the engine.
    if (!images) images = std::make_unique<EngineImageToolsApi>(deps.engine());
    return *images;
  }

  PtToolEnv env(QWidget* context) {
    // One for the app's life: a run can outlive its dialog and still report through it.
    if (!feedback) feedback = std::make_unique<OverlayViewUtil>(context->window(), deps.clock);
    PtToolEnv made;
    made.viewUtil = feedback.get();
    made.telemetry = deps.telemetry;
    made.clock = deps.clock;
    made.pickers = systemFilePickers();
    made.openFolder = [](QString folder) { return ViewUtilSystem::openFolder(folder); };
    return made;
  }

  // A plain function, not a coroutine: it hands on the dialog's own task, so `key` is needed only
  // until it returns. Keys matched here win over `otherTool`, which sees only the rest.
  QCoro::Task<> open(const QString& key, QWidget* context) {
    ServiceRegistry& registry = deps.registry();
    if (key == QStringLiteral("batch_compress"))
      return showBatchCompressDialog(context, registry, env(context), ptCompressCall(api()));
    if (key == QStringLiteral("watermark")) {
      WatermarkToolDeps tool;
      tool.exportImage = ptWatermarkExportCall(api());
      tool.imageDimensions = ptImageDimensionsCall(api());
      return showWatermarkToolDialog(context, registry, env(context), std::move(tool));
    }
    if (key == QStringLiteral("raw_embedded_jpg"))
      return showRawEmbeddedJpgDialog(context, registry, env(context), ptRawExtractCall(api()));
    if (key == QStringLiteral("image_to_pdf"))
      return showImageToPdfDialog(context, registry, env(context), ptPdfExportCall(api()));
    if (key == QStringLiteral("image_split")) return showImageSplitToolDialog(context, env(context));
    if (key == QStringLiteral("exif_viewer")) {
      PtToolEnv made = env(context);
      // The reference stays good after `made` goes out of scope, since it points at `feedback`,
      // which the state owns.
      return showExifViewerDialog(context, *made.viewUtil, made.pickers);
    }
    std::function<QCoro::Task<>(QWidget*)> other;
    // Both `otherTool` and the function it returns may be empty; either way the caller still gets
    // a task, one that finishes at once.
    if (deps.otherTool) other = deps.otherTool(key);
    return other ? other(context) : nothingToOpen();
  }

  static QCoro::Task<> nothingToOpen() { co_return; }

  PtToolsHomePaneDeps deps;
  std::unique_ptr<EngineImageToolsApi> images;
  std::unique_ptr<OverlayViewUtil> feedback;
};

}  // namespace

HomePaneBuilder ptToolsHomePane(PtToolsHomePaneDeps deps) {
  auto state = std::make_shared<ToolsPaneState>(std::move(deps));
  return [state]() -> std::unique_ptr<QWidget> {
    // `telemetry` is dereferenced when a pane is built and `tasks` on each click, so both must be
    // set and outlive the pane.
    return std::make_unique<ToolsPane>(*state->deps.telemetry, [state](const QString& key, QWidget* context) {
      state->deps.tasks->keep(state->open(key, context));
    });
  };
}
