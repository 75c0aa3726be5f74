/*
 * Holds the services that pick pages share and puts together one controller's dependencies on
 * request. The constructor builds the watcher, size reader, pre-retouch and server notices as one
 * group, and the image cache beside it. controllerDeps then lends them out together with the
 * caller's bus, feedback and telemetry, so this object must outlive the controllers.
 */
#include "main/pp_pick_app_services.h"

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/controller/pp_app_pick_seams.h"
#include "pick_photo/controller/pp_inotify_folder_watcher.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "portrait_retouch/service/pr_retouch_engine_calls.h"
#include "portrait_retouch/service/pr_retouching_service.h"

namespace {

// The pre-retouch of the pick pages on the portrait retouch presets and the retouching service.
class PortraitPreRetouch final : public PpPreRetouch {
 public:
  PortraitPreRetouch(AppDatabase& database, EngineApiClient& engine, ModelInitManager& models,
                     std::shared_ptr<AppClock> clock)
      : _presets(database, std::move(clock)), _calls(engine), _service(_calls, prModelManagerReadiness(models)) {}

  QCoro::Task<bool> presetExists(std::int64_t presetId) override {
    auto reading = _presets.getPresetById(presetId);
    co_return (co_await reading).has_value();
  }
  QCoro::Task<> retouch(QString inputPath, QString outputPath, std::int64_t presetId) override {
    auto reading = _presets.getPresetById(presetId);
    const std::optional<PrPreset> preset = co_await reading;
    // The preset is read again here, as it may have been deleted since presetExists said yes. The
    // error reaches the caller when it awaits the task.
    if (!preset) throw std::runtime_error("预设不存在");
    auto retouching = _service.retouchFromAdjustState(std::move(inputPath), std::move(outputPath), preset->state);
    co_await retouching;
  }

 private:
  // Members are built in this order, and `_service` is constructed over `_calls`, so `_calls` must
  // stay declared before it.
  PrPresetRepository _presets;
  PrEngineClientRetouchCalls _calls;
  PrRetouchingService _service;
};

}  // namespace

DecodedImageCacheLimits ppAppImageCacheLimits() {
  // The capacity counts in KiB: 2 * 1024 * 1024 = 2,097,152 KiB. Spread over 2,000 entries that is
  // about 1 MiB each, so with larger images the capacity is reached first and with smaller ones
  // the count.
  return DecodedImageCacheLimits{.capacityKiB = qint64{2} * 1024 * 1024, .maxEntries = 2000};
}

// Keeps the concrete service types out of the header.
struct PpPickAppServices::Parts {
  explicit Parts(const PpPickAppServicesDeps& deps)
      : sizes(deps.engine),
        preRetouch(std::make_unique<PortraitPreRetouch>(deps.database, deps.engine, deps.models, deps.clock)),
        server(deps.pickService, deps.server) {}
  PpInotifyFolderWatcher watcher;
  PpEnginePhotoSizes sizes;
  std::unique_ptr<PpPreRetouch> preRetouch;
  PpBridgeServerNotices server;
};

// The clock is copied and not moved out of `deps`, because Parts reads the same `deps` afterwards.
PpPickAppServices::PpPickAppServices(PpPickAppServicesDeps deps)
    : _database(deps.database),
      _detachedTasks(deps.detachedTasks),
      _clock(deps.clock),
      _parts(std::make_unique<Parts>(deps)),
      _imageCache(std::make_unique<DecodedImageCache>(DecodedImageCache::Decode{}, ppAppImageCacheLimits())) {}

PpPickAppServices::~PpPickAppServices() = default;

PickPhotoControllerDeps PpPickAppServices::controllerDeps(EventBus& events, ViewUtil& viewUtil, AppTelemetry& telemetry) {
  // Each call draws a new shuffle seed, while the services behind the references stay the same for
  // all controllers.
  return PickPhotoControllerDeps{
      .database = _database,
      .events = events,
      .viewUtil = viewUtil,
      .telemetry = telemetry,
      .sizes = _parts->sizes,
      .preRetouch = *_parts->preRetouch,
      .watcher = _parts->watcher,
      .server = _parts->server,
      .imageCache = _imageCache.get(),
      .detachedTasks = &_detachedTasks,
      .clock = _clock,
      .shuffleSeed = std::random_device{}(),
      .ask = {},
      .debugLog = {},
  };
}
