#include "main/app_launcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "bridge_client/bridge_port_registry.h"
#include "constants/package_info.h"
#include "controller/app_exit.h"
#include "controller/app_pane_events.h"
#include "controller/login_controller.h"
#include "controller/main_controller.h"
#include "controller/splash_startup.h"
#include "controller/startup_navigator.h"
#include "data/app_database.h"
#include "data/app_storage.h"
#include "data/main_window_frame_memory.h"
#include "data/session_token_storage.h"
#include "face_cluster/page/pane/face_cluster_home_pane.h"
#include "group_photo_roster/page/pane/gpr_home_pane.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "main/app_startup_services.h"
#include "main/app_tool_context.h"
#include "main/app_window_listener.h"
#include "main/face_cluster_wiring.h"
#include "main/group_photo_roster_wiring.h"
#include "main/home_pane_table.h"
#include "main/home_tools_wiring.h"
#include "main/launcher_navigator.h"
#include "main/inpaint_wiring.h"
#include "main/opened_app_storage.h"
#include "main/optimal_group_photo_wiring.h"
#include "main/photo_tools_wiring.h"
#include "main/pick_photo_wiring.h"
#include "main/portrait_matting_wiring.h"
#include "main/portrait_retouch_wiring.h"
#include "main/pp_pick_project_handoff.h"
#include "main/shutdown_settle.h"
#include "main/single_instance.h"
#include "main/smart_pick_wiring.h"
#include "main/startup_marks.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "page/home/app_home_frame.h"
#include "page/login/login_page.h"
#include "page/splash/splash_page.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo/service/pp_work_gate.h"
#include "portrait_matting/page/pane/pm_home_pane.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "routes/app_router.h"
#include "routes/app_routes.h"
#include "routes/app_shell.h"
#include "server/listener_port_override.h"
#include "server/listener_server_runner.h"
#include "server/server.h"
#include "server/server_system_seams.h"
#include "service/ai_model/model_download_service.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/api/account_cloud_session.h"
#include "service/api/cloud_service_context.h"
#include "service/api/helper_docs_cache.h"
#include "service/app_data_reset_pending.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "service/tracking/crash_hooks.h"
#include "service/tracking/crash_reporter.h"
#include "service/tracking/tracking_service.h"
#include "smart_pick/page/pane/sp_home_pane.h"
#include "utils/app_clock.h"
#include "utils/app_exiting_event.h"
#include "utils/app_overlay_context.h"
#include "utils/app_running_work.h"
#include "utils/detached_tasks.h"
#include "utils/event_bus.h"
#include "utils/full_size_image_reads.h"
#include "utils/method_channel.h"
#include "utils/vexilo_http_overrides.h"

namespace {

// The decoded-image cache: 2 GiB (the pixmap cache counts kilobytes and has no count limit).
constexpr int kImageCacheKilobytes = 2 * 1024 * 1024;

// How long a quit waits for the work in flight (an import the quit cancelled), for the work the closing pages
// start (model packs given back, caches emptied), and for the database work that follows once the engine's
// answers are given up.
constexpr ShutdownSettleLimits kShutdownSettleLimits{.running = std::chrono::milliseconds(3000),
                                                     .tasks = std::chrono::milliseconds(3000),
                                                     .leftovers = std::chrono::milliseconds(3000)};

// A failed load of the basic models stays on the home frame this long.
constexpr int kModelFailureSeconds = 10;

QCoro::Task<bool> openThroughSplash(QPointer<SplashPage> splash) {
  if (!splash) co_return false;
  co_return co_await splash->openDatabase();
}

}  // namespace

AppLauncher::AppLauncher(AppHostContext host) : _host(std::move(host)), _clock(systemAppClock()) {
  _marks = std::make_unique<StartupMarks>(_host.sinceStart, StartupMarks::enabledByEnvironment());
  const PackageInfo package = packageInfo();
  _database = std::make_unique<AppDatabase>(AppDatabaseConfig::forApp(package.versionName));
  _window = std::make_unique<MainWindowControl>(_host.window);
  _desktopWindow = std::make_unique<DesktopWindow>(*_window, *_host.channels);
  _mainController = std::make_unique<MainController>();
  _lock = std::make_unique<SingleInstanceLock>(SingleInstanceLock::defaultSocketPath());
  _exit = std::make_unique<AppProcessControl>(
      *_window, QCoreApplication::applicationFilePath(), _host.arguments.mid(1),
      AppProcessControl::LockHandover{[this] { _lock->release(); },
                                      [this] {
                                        if (auto retaken = _lock->retake(); !retaken) qWarning().noquote() << retaken.error();
                                      }});
  _engine = std::make_unique<BridgeModelEngineClient>();
  _http = std::make_unique<QtModelHttpClient>();
  _downloads = std::make_unique<ModelDownloadService>(*_http);
  AppTelemetry& telemetry = TrackingService::instance();
  _inferTelemetry = std::make_unique<OnnxInferTelemetry>(*_engine, telemetry, _clock);
  _engineErrors = std::make_unique<AiEngineErrorTracker>(telemetry, _clock);
  _models = std::make_unique<ModelInitManager>(*_engine, *_http, telemetry, *_inferTelemetry, _clock);
  _pickService = std::make_unique<PickServerService>(*_database, []() -> AppKeyValueStore& { return appStorage(); }, _clock);
  _pickHttp = std::make_unique<PpHttpHooks>(*_database, ppAppThumbSeams(*_pickService), ppAppDeliverySeams(*_pickService),
                                            PpWorkGate::forEngineCalls(), _clock);
  ListenerServerConfig serverConfig;
  serverConfig.webFolder = WebClientFolder::installedFolder();
  serverConfig.hooks.pickThumb = _pickHttp->pickThumb();
  serverConfig.hooks.deliverApi = _pickHttp->deliverApi();
  serverConfig.ws = _pickService->buildWsHandler();
  serverConfig.releaseConnections = [this] { _pickService->dispose(); };
  applyListenerPortsFromEnvironment(serverConfig);
  _serverRunner = std::make_unique<ListenerServerRunner>(std::move(serverConfig));
  _server = std::make_unique<Server>([]() -> AppKeyValueStore& { return appStorage(); }, _serverRunner.get());
  ServerNetworkSeams seams = systemServerSeams(makeCloudServiceContext(appCloudSession(), _clock), [](QString text) {
    qWarning().noquote() << "[Server]" << text;
  });
  _server->setNetworkSeams(std::move(seams));
  _crashReporter = std::make_unique<CrashReporter>([]() -> AppTelemetry& { return TrackingService::instance(); }, _clock,
                                                   [this] { return _engineErrors.get(); });
}

AppLauncher::~AppLauncher() {
  // The pages use the services the members below own: they close first, while all of it is alive, and the
  // engine work they leave behind on closing ends before the engine and the model manager go.
  settleAtShutdown({.tasks = &_detachedTasks,
                    .ports = &BridgePortRegistry::instance(),
                    .databaseIdle = [this] { return _database->idle(); },
                    // The pick service's messages and broadcasts in flight use the database and the pages' data.
                    .servicesIdle = [this] { return !_pickService->busy(); },
                    .closePages =
                        [this] {
                          if (_homeTools) _homeTools->closeDialogs();
                          delete _rootView.data();
                        }},
                   kShutdownSettleLimits);
}

QStackedWidget& AppLauncher::rootView() { return *_rootView; }

bool AppLauncher::basicModelsReady() const { return _models->isReady(); }

std::optional<int> AppLauncher::prepare() {
  VexiloHttpOverrides::install();
  appAllowFullSizeImageReads();
  const auto acquired = _lock->acquire(_host.arguments.mid(1));
  if (!acquired) {
    qCritical().noquote() << acquired.error();
    return -1;
  }
  if (*acquired == SingleInstanceLock::Outcome::HandedOver) return 0;
  QObject::connect(_lock.get(), &SingleInstanceLock::activationRequested, _lock.get(), [this] { activateMainWindow(); });
  _crashHooks = std::make_unique<CrashHooks>(*_crashReporter);
  _marks->mark("prepared");
  return std::nullopt;
}

void AppLauncher::start() { run(); }

QCoro::Task<> AppLauncher::run() {
  std::optional<QString> failure;
  try {
    co_await AppDataResetPending::applyIfNeeded();
    co_await initAppStorage();
    _marks->mark("storage_open");
    // The session token (the credential store, over D-Bus) is read by the splash, off the first frame's path.
    HelperDocsCache::instance().ensureLoaded(makeCloudServiceContext(appCloudSession(), _clock));
    QPixmapCache::setCacheLimit(kImageCacheKilobytes);
    co_await startUserInterface();
  } catch (const std::exception& error) {
    _crashReporter->reportUncaughtError(error, currentStackTrace());
    failure = QString::fromUtf8(error.what());
  }
  if (failure) {
    // Without a window there is nothing the user could do with a running process.
    qCritical().noquote() << "[STARTUP] start failed:" << *failure;
    QCoreApplication::exit(1);
  }
}

QCoro::Task<> AppLauncher::startUserInterface() {
  QWidget* window = _host.window;
  _rootView = new QStackedWidget(window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_rootView);

  AppWindowListenerDeps listener;
  listener.window = _window.get();
  listener.desktopWindow = _desktopWindow.get();
  listener.mainController = _mainController.get();
  listener.telemetry = &TrackingService::instance();
  listener.exit = _exit.get();
  listener.homeContext = [] { return appOverlayContext(); };
  _runningWork = std::make_unique<AppRunningWork>(bus());
  listener.confirmExit = [running = _runningWork.get()](QWidget* context) {
    return showExitConfirmDialog(context, running->names());
  };
  listener.announceExit = [] { bus().emit(QString::fromLatin1(kAppExitingEvent)); };
  listener.saveWindowFrame = [window = QPointer<QWidget>(window)] {
    AppKeyValueStore* settings = openedAppStorage();
    if (window && settings != nullptr) {
      writeMainWindowFrame(*settings, {window->normalGeometry(), window->isMaximized()});
    }
  };
  _windowListener = std::make_unique<AppWindowListener>(std::move(listener));

  _rootView->addWidget(createSplashPage().release());
  installShell();
  // The home frame's first paint ends a cold start with a stored account.
  QObject::connect(_rootView, &QStackedWidget::currentChanged, _marks.get(), [this](int index) {
    if (auto* home = qobject_cast<AppHomeFrame*>(_rootView->widget(index))) _marks->watchFirstPaint(home, "home_frame");
  });
  _marks->mark("ui_built");
  // Let the first layout pass run before the window appears.
  co_await _clock->sleepFor(0);
  _marks->mark("first_layout");

  window->setWindowTitle(QString::fromUtf8(kMainWindowTitle));
  // The page background, the application palette's window colour.
  window->setAutoFillBackground(true);
  window->setWindowFlag(Qt::FramelessWindowHint, true);
  const QSize splash = desktop_frames::kSplash.toSize();
  window->resize(splash);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(splash.width() / 2, splash.height() / 2));
  _window->setMinimumSize(splash);
  // Fixed at the splash frame, which the user may drag (the sign-in frame is the one that stays put).
  _window->setResizable(false);
  _marks->watchFirstFrame(window);
  _window->show();
  _window->focus();
  _marks->mark("window_shown");
}

std::unique_ptr<QWidget> AppLauncher::createSplashPage() {
  _startupServices = std::make_unique<AppStartupServices>(AppStartupDeps{
      .engine = _engine.get(),
      .models = _models.get(),
      .inferTelemetry = _inferTelemetry.get(),
      .engineErrors = _engineErrors.get(),
      .server = _server.get(),
      .openDatabase = {},
      .credentials = _credentials,
      .detachedTasks = &_detachedTasks,
      .showModelFailure = [this](const QString& message) { showModelFailure(message); },
  });
  _forwardingNavigator = std::make_unique<LauncherNavigator>(_navigator);
  _splashStartup =
      std::make_shared<SplashStartup>(*_startupServices, *_forwardingNavigator, TrackingService::instance(), _clock);
  auto page = std::make_unique<SplashPage>(SplashPageDeps{
      .startup = _splashStartup,
      .desktopWindow = _desktopWindow.get(),
      .window = _window.get(),
      .database = _database.get(),
      .exit = _exit.get(),
  });
  _startupServices->setDatabaseOpener([splash = QPointer<SplashPage>(page.get())] { return openThroughSplash(splash); });
  return page;
}

void AppLauncher::openPickPhotoPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths) {
  if (_pickPhoto) _pickPhoto->openPage(project, std::move(pickOnlyNormalizedPaths));
}

void AppLauncher::installShell() {
  _session = appCloudSession();
  _toolContext = std::make_unique<AppToolContext>(AppToolContext{
      .database = *_database,
      .models = *_models,
      .engineErrors = *_engineErrors,
      .downloads = *_downloads,
      .http = *_http,
      .pickService = *_pickService,
      .server = _server.get(),
      .window = *_window,
      .mainController = *_mainController,
      .detachedTasks = _detachedTasks,
      .clock = _clock,
      .session = _session,
      .startupServices = _startupServices.get(),
      .shell = [this] { return _shell.get(); },
  });
  const AppToolContext& tools = *_toolContext;
  _pickPhoto = std::make_unique<PickPhotoWiring>(tools);
  _roster = std::make_unique<GroupPhotoRosterWiring>(tools);
  _matting = std::make_unique<PortraitMattingWiring>(tools);
  _smartPick = std::make_unique<SmartPickWiring>(tools, [this]() -> DecodedImageCache& { return _pickPhoto->imageCache(); });
  _inpaint = std::make_unique<InpaintWiring>(tools);
  _photoTools = std::make_unique<PhotoToolsWiring>(tools);
  _homeTools = std::make_unique<HomeToolsWiring>(tools, _rootView.data());
  // Each tool's pane joins the home frame's table by its rail index.
  HomePaneTable panes;
  panes[kPpPaneIndex] = _pickPhoto->pane();
  panes[kFaceClusterPaneIndex] = faceClusterPaneWiring(tools);
  panes[kGprPaneIndex] = _roster->pane();
  panes[kOgpPaneIndex] = optimalGroupPhotoPaneWiring(tools);
  panes[kPrPaneIndex] = portraitRetouchPaneWiring(tools, _pickPhoto->handoff());
  panes[kPmPaneIndex] = _matting->pane();
  panes[kSpPaneIndex] = _smartPick->pane();
  panes[kIpPaneIndex] = _inpaint->pane();
  panes[kToolsPaneIndex] = _photoTools->pane();
  _shell = std::make_unique<AppShell>(AppShellDeps{
      .root = _rootView,
      .window = _window.get(),
      .mainController = _mainController.get(),
      .desktopWindow = _desktopWindow.get(),
      .channels = _host.channels,
      .telemetry = &TrackingService::instance(),
      .clock = _clock,
      .cloud = makeCloudServiceContext(_session, _clock),
      .session = _session,
      .server = _server.get(),
      .splashPage = {},  // the start-up runs once per process
      .loginPage = [this] { return createLoginPage(); },
      .checkVersion = {},
      .dialogs = {},
      .tools = _homeTools->hooks(),
      .panes = homePanesByIndex(std::move(panes)),
      // A token the credential store refused at the sign-in lasts this run only; the sign-in page had
      // already passed.
      .homeNotice = [this]() -> std::optional<QString> {
        if (std::optional<QString> token = sessionTokenStorage().takeMemoryOnlyNotice()) return token;
        return std::exchange(_modelFailureNotice, std::nullopt);
      },
  });
  if (auto installed = _shell->install(); !installed) {
    qWarning().noquote() << "[STARTUP] the shell's routes are not installed:" << installed.error();
    return;
  }
  _navigator = &_shell->startupNavigator();
}

std::unique_ptr<QWidget> AppLauncher::createLoginPage() {
  LoginPageDeps deps;
  deps.cloud = makeCloudServiceContext(_session, _clock);
  deps.telemetry = &TrackingService::instance();
  deps.matchesLoginSize = [this] { return _desktopWindow->matchesLoginSize(); };
  deps.applyLogin = [this] { return _desktopWindow->applyLogin(); };
  deps.waitNextFrame = [clock = _clock] { return clock->sleepFor(0); };
  deps.registerController = [session = _session](LoginController* controller) { session->setSignInController(controller); };
  deps.enterApp = [this] {
    if (auto moved = _shell->router().goNamed(QString::fromLatin1(app_routes::kAppName)); !moved)
      qWarning().noquote() << moved.error();
  };
  deps.takeNotice = [] { return sessionTokenStorage().takeMemoryOnlyNotice(); };
  return std::make_unique<LoginPage>(std::move(deps));
}

void AppLauncher::showModelFailure(const QString& message) {
  // Before the home frame exists (the sign-in page, a failure quicker than the first page) it waits for it.
  if (appOverlayContext() == nullptr) {
    _modelFailureNotice = message;
    return;
  }
  OverlayViewUtil(nullptr, _clock)
      .showInfoBar({.content = message, .title = {}, .severity = InfoBarSeverity::Error, .seconds = kModelFailureSeconds});
}

void AppLauncher::activateMainWindow() {
  if (_window->isMinimized()) _window->restore();
  _window->show();
  _window->focus();
}
