#include "routes/app_shell.h"

#include "data/app_storage.h"

#include <QDesktopServices>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QStackedWidget>

#include "controller/cloud_app_home_services.h"
#include "controller/main_controller.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_system.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "page/home/app_home_frame.h"
#include "page/home/app_menu_bar.h"
#include "page/home/title_bar/official_site_redirect_dialog.h"
#include "page/home/title_bar/promo_clicks.h"
#include "page/home/title_bar/url_launcher.h"
#include "page/splash/database_recovery_dialogs.h"
#include "routes/app_router.h"
#include "routes/app_routes.h"
#include "routes/home_sign_out.h"
#include "routes/router_startup_navigator.h"
#include "routes/service_registry.h"
#include "service/api/account_cloud_session.h"
#include "service/native/performance_settings.h"
#include "utils/app_overlay_context.h"
#include "utils/cloud_image_disk_cache.h"

namespace {
// Before the settings store is open nobody is signed in.
bool hasStoredAccount() {
  try {
    return Photog::getFromLocal().has_value();
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

AppShell::AppShell(AppShellDeps deps)
    : _deps(std::move(deps)),
      _registry(std::make_unique<ServiceRegistry>()),
      _router(std::make_unique<AppRouter>(*_deps.root)),
      _navigator(std::make_unique<RouterStartupNavigator>(*_router)),
      _urls(std::make_unique<DesktopUrlLauncher>()),
      _network(std::make_unique<QNetworkAccessManager>()) {
  fillDefaultHooks();
  _homeServices = std::make_unique<CloudAppHomeServices>(CloudAppHomeDeps{
      .cloud = _deps.cloud,
      .server = _deps.server,
      .checkVersion = _deps.checkVersion,
      .leaveHome = [this] { return leaveHome(); },
  });
}

AppShell::~AppShell() = default;

void AppShell::fillDefaultHooks() {
  if (!_deps.dialogs.openOfficialSite)
    _deps.dialogs.openOfficialSite = [] { QDesktopServices::openUrl(QUrl(officialSiteUrl())); };
  if (!_deps.dialogs.openHelpDoc) {
    _deps.dialogs.openHelpDoc = [cloud = _deps.cloud](QWidget* context, const QString& docId) {
      ViewUtilSystem::openHelperDocById(context, cloud, docId);
    };
  }
}

std::expected<void, QString> AppShell::install() {
  if (!_deps.root || !_deps.telemetry) return std::unexpected(QStringLiteral("应用外壳缺少根视图或遥测"));
  // Without a splash factory the launcher's splash is the only one; going back to it fails with a message.
  const auto splash = _deps.splashPage ? _deps.splashPage : [] { return std::unique_ptr<QWidget>(); };
  auto installed = installAppRoutes(*_router, AppPageFactories{
                                                  .splash = splash,
                                                  .home = [this] { return buildHome(); },
                                                  .login = _deps.loginPage,
                                                  .hasStoredAccount = hasStoredAccount,
                                              });
  if (!installed) return installed;
  if (QWidget* current = _deps.root->currentWidget())
    _router->adoptPage(current, QString::fromLatin1(app_routes::kSplashPath));
  _menuBar = new AppMenuBar({
      .registry = _registry.get(),
      .router = _router.get(),
      .telemetry = _deps.telemetry,
      .channels = _deps.channels,
      .window = _deps.window,
      .dialogs = _deps.dialogs,
      .tools = _deps.tools,
  });
  if (QWidget* host = _deps.root->parentWidget(); host && host->layout()) {
    _menuBar->setParent(host);
    host->layout()->setMenuBar(_menuBar);
  }
  return {};
}

std::unique_ptr<QWidget> AppShell::buildHome() {
  QPointer<AppRouter> router = _router.get();
  const CloudImageFactory images = [network = _network.get()](const QString& url, const CloudThumbnailOptions& options,
                                                              QWidget* parent) -> QWidget* {
    return new CloudThumbnailImage(url, options, *network, CloudImageDiskCache::instance(), parent);
  };
  AppTelemetry* telemetry = _deps.telemetry;
  UrlLauncher* urls = _urls.get();
  HomeTitleDeps title{
      .telemetry = telemetry,
      .urls = urls,
      .clock = _deps.clock.get(),
      .dialogs = _deps.dialogs,
      .images = images,
      .showRemotePickDialog =
          [telemetry, urls] {
            QPointer<QWidget> context = appOverlayContext();
            auto openSite = [context, telemetry, urls]() -> QCoro::Task<> {
              openMainVexiloOrOfficialSite(context, *telemetry, *urls);
              co_return;
            };
            showMyDialog(context, makeOfficialSiteRedirectDialog(openSite));
          },
  };
  std::shared_ptr<AccountCloudSession> session = _deps.session;
  return std::make_unique<AppHomeFrame>(AppHomeFrameDeps{
      .registry = _registry.get(),
      .services = _homeServices.get(),
      .clock = _deps.clock,
      .chrome = {.window = _deps.window, .mainController = _deps.mainController, .popRoute = [router] {
                   if (router) router->pop();
                 }},
      .title = std::move(title),
      .tools = _deps.tools,
      .panes = _deps.panes,
      .gpuPrefForLoad = PerformanceSettings::gpuPrefForLoad,
      .gpuAdapterPresent = PerformanceSettings::lastGpuAdapterPresent,
      .setSignOutHandler =
          [session](std::function<void()> handler) {
            if (session) session->setSignOutHandler(std::move(handler));
          },
      .savedWindowFrame = []() -> std::optional<MainWindowFrame> {
        try {
          return readMainWindowFrame(appStorage());
        } catch (const AppStorageStateError&) {
          return std::nullopt;  // no settings open (a data reset): maximised
        }
      },
      .takeNotice = _deps.homeNotice,
  });
}

QCoro::Task<> AppShell::leaveHome() {
  DesktopWindow* desktop = _deps.desktopWindow;
  // A named task: a lambda in the co_await expression would live in the coroutine frame (GCC's
  // -Wsubobject-linkage in unity batches).
  auto leaving = leaveHomeForLogin(_router.get(), *_registry, [desktop]() -> QCoro::Task<> {
    if (desktop) co_await desktop->applyLogin();
  });
  co_await leaving;
}
