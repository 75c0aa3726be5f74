#include "main/home_tools_wiring.h"

#include "main/app_tool_context.h"
#include "page/component/model_download/model_download_dialog.h"
#include "page/component/model_download/single_model_page_services.h"
#include "page/eye_detection/eye_detection_page.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/super_resolution/super_resolution_page.h"
#include "routes/app_router.h"
#include "service/ai_model/model_download_service.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/single_model_engine.h"
#include "service/tracking/tracking_service.h"

HomeToolsWiring::HomeToolsWiring(const AppToolContext& context, QPointer<QWidget> rootView)
    : _context(context), _rootView(std::move(rootView)) {}

HomeToolsWiring::~HomeToolsWiring() = default;

void HomeToolsWiring::closeDialogs() { delete _superResolution.data(); }

SingleModelPageServices HomeToolsWiring::pageServices() {
  if (!_engine) _engine = std::make_unique<SingleModelBridgeEngine>();
  return SingleModelPageServices{
      .engine = *_engine,
      .downloads = _context.downloads,
      .telemetry = TrackingService::instance(),
      .clock = _context.clock,
      .view = {},
      .pickers = {},
      .isTopmost = {},
      .endWork = &_context.detachedTasks,
  };
}

HomeToolHooks HomeToolsWiring::hooks() {
  const AppToolContext& context = _context;
  HomeToolHooks hooks;
  hooks.openEyeDetection = [&context] {
    auto page = std::make_unique<EyeDetectionPage>(EyeDetectionPageDeps{
        .service = EyeDetectionService(),
        .downloads = context.downloads,
        .telemetry = TrackingService::instance(),
        .clock = context.clock,
        .view = {},
        .pickers = {},
        .isTopmost = {},
        .downloadModels =
            [&context](QWidget* dialogParent, QString title, MissingModelFiles missing) {
              return ModelDownloadDialog::show(dialogParent, std::move(title), std::move(missing),
                                               ModelDownloadDialog::downloaderOver(context.http));
            },
        .readPixelSize = {},
        .exportCopy = {},
        .openFolder = {},
        .trackEngineError =
            [&context](const std::exception& error) {
              context.engineErrors.trackAiEngineError(error, QStringLiteral("eye_detection"));
            },
        .leave = [&context] { context.router().pop(); },
        .images = nullptr,
    });
    context.router().pushPage(std::move(page), QStringLiteral("/eye_detection"));
  };
  hooks.openFaceRestoration = [this, &context] {
    auto page = std::make_unique<FaceRestorationPage>(FaceRestorationPageDeps{
        .services = pageServices(),
        .readPixelSize = {},
        .revealFile = {},
        .leave = [&context] { context.router().pop(); },
    });
    context.router().pushPage(std::move(page), QStringLiteral("/face_restoration"));
  };
  hooks.openSuperResolution = [this] {
    _superResolution =
        openSuperResolutionDialog(_rootView, SuperResolutionPageDeps{.services = pageServices(), .openFolder = {}});
  };
  return hooks;
}
