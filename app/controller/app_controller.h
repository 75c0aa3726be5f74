// The home frame's controller: the signed-in account, the cloud's switches and advert, the latest version,
// the pane shown and the sign-out. It lives in the service registry while the home frame exists; views
// rebuild on `changed`.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/app_home_services.h"
#include "entity/advertisement.h"
#include "entity/photog.h"
#include "entity/seed_enable_config.h"
#include "entity/version.h"
#include "entity/version_detail.h"
#include "routes/service_registry.h"

class AppTelemetry;
class ViewUtil;

class APP_EXPORT AppController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  // `services` and `telemetry` outlive the controller; `view` gives the user's feedback (the sign-out
  // releases the loading overlay through it) and is shared, as the controller may outlive its frame.
  AppController(QWidget* context, AppHomeServices& services, AppTelemetry& telemetry, std::shared_ptr<ViewUtil> view);
  ~AppController() override;

  void onInit() override;

  QWidget* context() const { return _context; }
  const std::optional<Photog>& photog() const { return _photog; }
  const std::optional<Advertisement>& advertisement() const { return _advertisement; }
  int paneIndex() const { return _paneIndex; }
  bool inviteEnabled() const { return _inviteEnabled; }
  bool aiInpaintEnabled() const { return _aiInpaintEnabled; }
  const std::optional<SeedEnableConfig>& seedEnableConfig() const { return _seedEnableConfig; }
  bool seedFloatCollapsed() const { return _seedFloatCollapsed; }

  // Held for the version dialogs; the version check writes them.
  std::optional<Version> latestVersion;
  QList<VersionDetail> versionDetails;
  void notify() { Q_EMIT changed(); }

  QCoro::Task<> loadSystemConfig();
  QCoro::Task<> loadPhotog();
  QCoro::Task<> loadLatestAdvert();
  QCoro::Task<> checkVersion(bool silent);
  // Records the pane's enter event every time, also for the pane already shown.
  void changePaneIndex(int index);
  void expandSeedFloat();
  void collapseSeedFloat();
  // Ends on the sign-in page; the registry deletes this controller on the way.
  QCoro::Task<> logout();

  // The "seed_enable" text as a switch; none when it is no JSON object.
  static std::optional<SeedEnableConfig> parseSeedEnable(const QString& text);

 Q_SIGNALS:
  void changed();

 private:
  void recordPaneEnter(int index);

  QPointer<QWidget> _context;
  AppHomeServices& _services;
  AppTelemetry& _telemetry;
  std::shared_ptr<ViewUtil> _view;
  std::optional<Photog> _photog;
  std::optional<Advertisement> _advertisement;
  int _paneIndex = 0;
  bool _inviteEnabled = true;
  bool _aiInpaintEnabled = false;
  std::optional<SeedEnableConfig> _seedEnableConfig;
  bool _seedFloatCollapsed = false;
};
