// What the home frame's controller needs from outside: the stored account, the cloud's configuration,
// account and advert, the client-selection server, the AI repaint switch, the version check, and the way
// back to the sign-in page. The app's implementation is CloudAppHomeServices; tests give their own.
#pragma once

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "entity/advertisement.h"
#include "entity/photog.h"

using HomeSystemConfig = QMap<QString, QString>;

class APP_EXPORT AppHomeServices {
 public:
  virtual ~AppHomeServices();

  virtual std::optional<Photog> storedPhotog() = 0;
  // Empty when the fetch fails.
  virtual QCoro::Task<HomeSystemConfig> fetchSystemConfig() = 0;
  // None on any failure.
  virtual QCoro::Task<std::optional<Photog>> fetchPhotog() = 0;
  // None when there is none or the fetch fails.
  virtual QCoro::Task<std::optional<Advertisement>> fetchLatestAdvert() = 0;
  // The download host and the client-selection server's switches.
  virtual QCoro::Task<> applyServerConfig(HomeSystemConfig config) = 0;
  // Hands the map to the AI repaint configuration; its enabled flag afterwards.
  virtual bool applyInpaintConfig(const HomeSystemConfig& config) = 0;
  // The version check; `silent` shows nothing unless a newer version exists.
  virtual QCoro::Task<> checkVersion(bool silent) = 0;
  // Drops the stored account (record and token).
  virtual QCoro::Task<> removeStoredPhotog() = 0;
  // The login frame, the controller out of the registry, the router on "login". Runs after the
  // controller is gone, so it must not reach back into it.
  virtual QCoro::Task<> leaveHome() = 0;
};
