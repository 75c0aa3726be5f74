// The app's telemetry object, on the app's database, settings store, stored account and cloud client.
#include "data/app_database.h"
#include "data/app_storage.h"
#include "service/api/account_cloud_session.h"
#include "service/tracking/tracking_cloud_service.h"
#include "service/tracking/tracking_local_account.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_clock.h"

#include <optional>

namespace {

TrackingServiceDeps appTrackingServiceDeps() {
  TrackingServiceDeps deps;
  deps.clock = systemAppClock();
  deps.database = &AppDatabase::instance();
  deps.store = []() -> AppKeyValueStore& { return appStorage(); };
  deps.platform = systemTrackingPlatformInfo();
  deps.account = [] { return localTrackingAccount(); };
  // One context (and HTTP client) made on first use, on the UI thread; each request still gets a fresh
  // service object.
  deps.cloud = std::make_shared<TrackingCloudService>(
      [context = std::optional<CloudServiceContext>(), clock = deps.clock]() mutable {
        if (!context) context = makeCloudServiceContext(appCloudSession(), clock);
        return *context;
      });
  return deps;
}

}  // namespace

TrackingService& TrackingService::instance() {
  static TrackingService service(appTrackingServiceDeps());
  return service;
}
