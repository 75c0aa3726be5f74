/*
 * Turns the app's services into what a project page runs on and binds both to the lifetime of one
 * route widget. Small adapters wrap engine calls as functions, which the page state, the caches
 * and the preview pipeline receive as dependencies. The constructor builds those parts first, then
 * the page over them, and starts the pipeline and the state last. The destructor goes the other
 * way: page, disposal, then a detached coroutine that owns the parts until their work has ended.
 */
#include "portrait_retouch/page/pr_project_detail_route.h"

#include <QPointer>
#include <QVBoxLayout>

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_system_api.h"
#include "portrait_retouch/page/pr_page_screen_feedback.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_original_bytes.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "portrait_retouch/service/pr_retouch_engine_calls.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "service/native/model_init_manager.h"
#include "utils/detached_tasks.h"

namespace {

// The displayed size from the engine; a size it cannot read is an error, not 0 × 0.
std::function<QCoro::Task<PrPixelSize>(QString)> engineImageDimensions(EngineApiClient& engine) {
  // The path is taken by value and the API object lives in the coroutine's frame, so both last
  // through the await even if the caller's string is gone by then. The engine is held by reference
  // and has to outlive the returned function.
  return [&engine](QString path) -> QCoro::Task<PrPixelSize> {
    EngineImageToolsApi tools(engine);
    const bridge::ImageDimensions size = co_await tools.getImageDimensions(path);
    co_return PrPixelSize{.width = size.width, .height = size.height};
  };
}

// The engine's check that a photo's data reaches the end of its picture.
std::function<QCoro::Task<>(QString)> engineDataCompleteCheck(EngineApiClient& engine) {
  // The task carries no value, so a caller can learn of a failed check only through an exception
  // out of the await.
  return [&engine](QString path) -> QCoro::Task<> {
    EngineImageToolsApi tools(engine);
    co_await tools.checkImageDataComplete(path);
  };
}

// The engine's development of a camera RAW file into a JPEG.
PrRawDevelop engineRawDevelop(EngineApiClient& engine) {
  return [&engine](QString path, std::uint32_t maxSide, std::uint8_t quality) -> QCoro::Task<QByteArray> {
    EngineImageToolsApi tools(engine);
    co_return co_await tools.decodeCameraRawPreviewJpeg(path, maxSide, quality, 0);
  };
}

// The JPEG preview a camera RAW file embeds, read by the engine.
PrEmbeddedJpegExtract engineEmbeddedJpeg(EngineApiClient& engine) {
  return [&engine](QString path) -> QCoro::Task<QByteArray> {
    EngineImageToolsApi tools(engine);
    co_return co_await tools.extractCameraRawEmbeddedJpeg(path);
  };
}

// The closures copy the pointers and the pack name rather than hold on to `services`, which is
// needed only during this call. `service` and `feedback` are kept by address, so they must live as
// long as the state that receives the result.
PrPageStateDeps pageStateDeps(const PrProjectDetailAppServices& services, PrRetouchingService& service,
                              PrPageFeedback& feedback) {
  ModelInitManager* models = services.models;
  DetachedTasks* detached = services.detachedTasks;
  const QString pack = QString::fromLatin1(PrRetouchingService::kPackName);
  return PrPageStateDeps{
      .database = services.database,
      .events = services.events,
      .clock = services.clock,
      .imageDimensions = engineImageDimensions(services.engine),
      .checkDataComplete = engineDataCompleteCheck(services.engine),
      .ensurePack = [models, pack]() { return models->ensurePack(pack); },
      .releasePack =
          [models, pack, detached]() {
            // The release is handed to the keeper instead of being awaited, since it may still run
            // when the page is gone. Without a keeper it is not requested at all.
            if (detached) detached->keep(models->releasePack(pack));
          },
      .cleanupDiskCache = [&service](QString cacheDir) { return service.cleanupDiskCache(std::move(cacheDir)); },
      .feedback = &feedback,
      .pickers = withSystemFilePickers(services.pickers),
      .retouch = &service,
      .trimEngineMemory = [&engine = services.engine]() -> QCoro::Task<> { co_await EngineSystemApi(engine).trimMemory(); },
      .telemetry = services.telemetry,
  };
}

}  // namespace

// The members refer to one another by address, and the pipeline's preload closure captures `this`.
// The struct therefore lives on the heap behind a unique_ptr: handing it over in the route's
// destructor moves the pointer and leaves the addresses as they were.
struct PrProjectDetailRoute::Parts {
  Parts(const PrProjectDetailAppServices& services, const PrProject& project, QWidget* context)
      : feedback(context, services.clock),
        engineCalls(std::make_unique<PrEngineClientRetouchCalls>(services.engine)),
        service(*engineCalls, prModelManagerReadiness(*services.models)),
        rawCache(engineRawDevelop(services.engine)),
        original(rawCache, services.clock),
        state(pageStateDeps(services, service, feedback), project),
        pipeline(PrPreviewPipelineDeps{
            .service = service,
            .events = services.events,
            .clock = services.clock,
            .originalBytes = prOriginalBytesFrom(rawCache),
            .imageDimensions = engineImageDimensions(services.engine),
            .log = {},
            .preloadOriginal =
                [this](QString path, std::optional<std::int64_t> imageId, QString cacheDir, PrPixelSize size) {
                  // A 3000 × 4000 photo counts as portrait; a square one does not, as the
                  // comparison is strict.
                  return original.preload(PrOriginalRasterInputs{.path = std::move(path),
                                                                 .imageId = imageId,
                                                                 .cacheDir = std::move(cacheDir),
                                                                 .portrait = size.width < size.height});
                },
        }) {}

  // Destroyed in reverse: the users before what they use.
  PrPageScreenFeedback feedback;
  std::unique_ptr<PrRetouchEngineCalls> engineCalls;
  // Built from `*engineCalls`, so it has to stay declared after it: members are initialised in
  // declaration order, whatever the initialiser list says.
  PrRetouchingService service;
  PrCameraRawPreviewCache rawCache;
  PrOriginalRasterImage original;
  PrPageState state;
  // Last, because it uses the service, the raw cache and, through the preload closure, `original`;
  // it is thus the first to be destroyed.
  PrPreviewPipeline pipeline;
};

namespace {

// Holds what the closed page's last work uses until that work has ended.
QCoro::Task<> keepUntilIdle(std::unique_ptr<PrProjectDetailRoute::Parts> parts) {
  // The parameter is owned by the coroutine's frame, so the parts are freed only after the last
  // wait. The pipeline is awaited before `original` because its work can still start a preload
  // there.
  co_await parts->state.idle();
  co_await parts->pipeline.idle();
  co_await parts->original.idle();
}

}  // namespace

PrProjectDetailRoute::PrProjectDetailRoute(const PrProjectDetailAppServices& services, const PrProject& project,
                                           const QStringList& initialImportPaths, AppRouter* router, QWidget* parent)
    : QWidget(parent), _detachedTasks(services.detachedTasks) {
  // Building the parts dereferences `models`, so this has to hold before the next line.
  Q_ASSERT(services.models != nullptr && services.clock);
  _parts = std::make_unique<Parts>(services, project, this);
  // The closures below may be called after the router is destroyed; the QPointer then reads as
  // null, and a close request does nothing.
  QPointer<AppRouter> routerHandle(router);
  PrPageShell shell{.chrome = services.chrome,
                    .isTopmost = [routerHandle](const QWidget* view) { return isViewOnTopmostRoute(view, routerHandle.data()); },
                    .extractEmbeddedJpeg = engineEmbeddedJpeg(services.engine)};
  shell.pickProjects = services.pickProjects;
  // Replaces any popRoute that came with the given chrome, so the close button acts on this
  // route's router.
  shell.chrome.popRoute = [routerHandle] {
    if (routerHandle) routerHandle->pop();
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _page = new PrProjectDetailPage(_parts->state, _parts->pipeline, services.events, services.clock, std::move(shell),
                                  this);
  _page->previewPane()->preview()->setOriginal(&_parts->original);
  layout->addWidget(_page);
  // Both start only after the page is built over them and the preview has its original, so the
  // page is in place for their first changes.
  _parts->pipeline.start();
  _parts->state.start(initialImportPaths);
}

PrProjectDetailRoute::~PrProjectDetailRoute() {
  // As a child widget the page would otherwise be deleted by the QWidget base destructor, which
  // runs after `_parts` has been destroyed.
  delete _page;  // before the state and pipeline it observes
  _parts->state.dispose();
  _parts->pipeline.dispose();
  // Moving leaves `_parts` null, so the parts now belong to the coroutine. Without a keeper they
  // stay here and are destroyed as soon as this body ends.
  if (_detachedTasks) _detachedTasks->keep(keepUntilIdle(std::move(_parts)));
}

PrPageState& PrProjectDetailRoute::state() const { return _parts->state; }

PrPreviewPipeline& PrProjectDetailRoute::pipeline() const { return _parts->pipeline; }

void openPrProjectDetailPage(const PrProjectDetailAppServices& services, const PrProject& project,
                             const QStringList& initialImportPaths) {
  // The same router receives the page and is popped by its close button.
  AppRouter& router = services.router();
  router.pushPage(std::make_unique<PrProjectDetailRoute>(services, project, initialImportPaths, &router),
                  QString::fromLatin1(kPrProjectDetailLocation));
}
