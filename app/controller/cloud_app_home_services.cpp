/*
 * Connects the home controller to the cloud services, the local account store and the supplied
 * callbacks. The three fetches log a std::exception and return an empty result, so the controller
 * sees no difference between "failed" and "nothing there". The other calls catch nothing and pass
 * exceptions on to their caller.
 */
#include "controller/cloud_app_home_services.h"

#include <QDebug>

#include "server/server.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "service/api/advertisement_service.h"
#include "service/api/photog_service.h"
#include "service/api/system_config_service.h"
#include "service/my_strings.h"

AppHomeServices::~AppHomeServices() = default;

std::optional<Photog> CloudAppHomeServices::storedPhotog() { return Photog::getFromLocal(); }

QCoro::Task<HomeSystemConfig> CloudAppHomeServices::fetchSystemConfig() {
  SystemConfigService service(_deps.cloud);
  try {
    // Awaited inside the try, since returning the task itself would let a later failure escape the
    // handler; `service` lives in the coroutine frame until the reply arrives.
    co_return co_await service.getConfigMap(true);
  } catch (const std::exception& error) {
    qWarning() << "system configuration:" << error.what();
    co_return HomeSystemConfig{};
  }
}

QCoro::Task<std::optional<Photog>> CloudAppHomeServices::fetchPhotog() {
  PhotogService service(_deps.cloud);
  try {
    co_return co_await service.getInfo();
  } catch (const std::exception& error) {
    qWarning() << "account refresh:" << error.what();
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<Advertisement>> CloudAppHomeServices::fetchLatestAdvert() {
  AdvertisementService service(_deps.cloud);
  try {
    co_return co_await service.getLatest();
  } catch (const std::exception& error) {
    qWarning() << "advert:" << error.what();
    co_return std::nullopt;
  }
}

QCoro::Task<> CloudAppHomeServices::applyServerConfig(HomeSystemConfig config) {
  // Reads the map before the next line moves it away.
  MyStrings::applySystemConfig(config);
  // The QPointer turns null when the server is destroyed, and the step is then skipped.
  if (_deps.server) co_await _deps.server->applySystemConfig(std::move(config));
}

bool CloudAppHomeServices::applyInpaintConfig(const HomeSystemConfig& config) {
  AiInpaintRemoteConfig& inpaint = AiInpaintRemoteConfig::instance();
  // Applied first, so the flag returned below reflects this map.
  inpaint.apply(config);
  return inpaint.aiInpaintEnabled();
}

QCoro::Task<> CloudAppHomeServices::checkVersion(bool silent) {
  if (_deps.checkVersion) co_await _deps.checkVersion(silent);
}

QCoro::Task<> CloudAppHomeServices::removeStoredPhotog() { co_await Photog::removeFromLocal(); }

QCoro::Task<> CloudAppHomeServices::leaveHome() {
  // Without a callback the task completes and nothing else happens.
  if (_deps.leaveHome) co_await _deps.leaveHome();
}
