// The home frame's services in the running app: the cloud's configuration, account and advert, the
// client-selection server and the AI repaint configuration, with the version check and the way back to
// the sign-in page supplied by whoever owns them.
#pragma once

#include <QPointer>

#include <functional>

#include "app_export.h"
#include "controller/app_home_services.h"
#include "service/api/cloud_service_context.h"

class Server;

struct CloudAppHomeDeps {
  CloudServiceContext cloud;
  QPointer<Server> server;  // none: the configuration only reaches the download host
  // The version check and its dialogs; empty: no check.
  std::function<QCoro::Task<>(bool silent)> checkVersion;
  std::function<QCoro::Task<>()> leaveHome;
};

class APP_EXPORT CloudAppHomeServices final : public AppHomeServices {
 public:
  explicit CloudAppHomeServices(CloudAppHomeDeps deps) : _deps(std::move(deps)) {}

  std::optional<Photog> storedPhotog() override;
  QCoro::Task<HomeSystemConfig> fetchSystemConfig() override;
  QCoro::Task<std::optional<Photog>> fetchPhotog() override;
  QCoro::Task<std::optional<Advertisement>> fetchLatestAdvert() override;
  QCoro::Task<> applyServerConfig(HomeSystemConfig config) override;
  bool applyInpaintConfig(const HomeSystemConfig& config) override;
  QCoro::Task<> checkVersion(bool silent) override;
  QCoro::Task<> removeStoredPhotog() override;
  QCoro::Task<> leaveHome() override;

 private:
  CloudAppHomeDeps _deps;
};
