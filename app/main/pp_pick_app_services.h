// What every pick page's controller uses of the app, made once at start-up: the folder watch, photo sizes
// from the engine, the pre-retouch on the portrait retouch presets and service, the notices to the pick
// server's browsers, and the one app-wide cache of decoded photos.
#pragma once

#include <QPointer>

#include <memory>

#include "app_export.h"
#include "pick_photo/controller/pick_photo_controller.h"

class AppDatabase;
class EngineApiClient;
class ModelInitManager;
class PickServerService;
class Server;
struct DecodedImageCacheLimits;

// The bounds of the app-wide cache of decoded photos: 2,000 images and 2 GiB.
APP_EXPORT DecodedImageCacheLimits ppAppImageCacheLimits();

struct PpPickAppServicesDeps {
  AppDatabase& database;  // all of these outlive the services
  EngineApiClient& engine;
  ModelInitManager& models;
  PickServerService& pickService;
  QPointer<Server> server;
  DetachedTasks& detachedTasks;
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT PpPickAppServices {
 public:
  explicit PpPickAppServices(PpPickAppServicesDeps deps);
  ~PpPickAppServices();

  // The deps of one pick page's controller over these services and the page's own feedback.
  PickPhotoControllerDeps controllerDeps(EventBus& events, ViewUtil& viewUtil, AppTelemetry& telemetry);
  DecodedImageCache& imageCache() { return *_imageCache; }

 private:
  struct Parts;
  AppDatabase& _database;
  DetachedTasks& _detachedTasks;
  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<Parts> _parts;
  std::unique_ptr<DecodedImageCache> _imageCache;
};
