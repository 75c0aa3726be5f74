#include "main/app_launcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_lib.h"
#include "constants/package_info.h"
#include "controller/app_exit.h"
#include "controller/login_controller.h"
#include "controller/main_controller.h"
#include "controller/splash_startup.h"
#include "controller/startup_navigator.h"
#include "data/app_database.h"
#include "data/app_storage.h"
#include "data/main_window_frame_memory.h"
#include "data/session_token_storage.h"
#include "main/app_startup_services.h"
#include "main/app_window_listener.h"
#include "main/home_pane_table.h"
#include "main/shutdown_settle.h"
#include "main/single_instance.h"
#include "main/startup_marks.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "face_cluster/page/fc_project_detail_route.h"
#include "face_cluster/page/pane/face_cluster_home_pane.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_route.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/page/detail/gpr_project_detail_route.h"
#include "group_photo_roster/page/pane/gpr_home_pane.h"
#include "page/component/common/overlay_view_util.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "page/home/app_home_frame.h"
#include "inpaint/page/ip_project_detail_route.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "inpaint/service/inpaint_service.h"
#include "inpaint/service/ip_inpaint_engine.h"
#include "portrait_matting/page/detail/pm_project_detail_route.h"
#include "portrait_matting/page/pane/pm_home_pane.h"
#include "smart_pick/page/detail/sp_project_detail_route.h"
#include "smart_pick/page/pane/sp_home_pane.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "controller/app_pane_events.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "page/component/common/view_util_system.h"
#include "photo_tools/page/tools_home_pane.h"
#include "portrait_matting/service/id_photo_spec_service.h"
#include "portrait_matting/service/pm_matting_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "page/home/home_pane_help.h"
#include "page/home/home_tools.h"
#include "page/component/model_download/model_download_dialog.h"
#include "page/eye_detection/eye_detection_page.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/super_resolution/super_resolution_page.h"
#include "page/login/login_page.h"
#include "page/splash/splash_page.h"
#include "main/pp_pick_app_services.h"
#include "main/pp_pick_page_route.h"
#include "main/pp_pick_project_handoff.h"
#include "main/pp_remote_pick_route.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/service/pick_server_bridge.h"
#include "pick_photo/service/pick_server_service.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo/service/pp_work_gate.h"
#include "routes/app_router.h"
#include "routes/app_routes.h"
#include "routes/app_shell.h"
#include "server/listener_server_runner.h"
#include "server/server.h"
#include "server/server_system_seams.h"
#include "service/ai_model/model_download_service.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/api/account_cloud_session.h"
#include "service/api/cloud_service_context.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/api/helper_docs_cache.h"
#include "service/app_data_reset_pending.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "service/native/single_model_engine.h"
#include "service/native/person_name_extractor.h"
#include "service/tracking/crash_hooks.h"
#include "service/tracking/crash_reporter.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_clock.h"
#include "utils/app_exiting_event.h"
#include "utils/app_overlay_context.h"
#include "utils/app_running_work.h"
#include "utils/detached_tasks.h"
#include "utils/event_bus.h"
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

// Forwards to the launcher's current navigator: the shell's, once its routes are installed (it shows the
// sign-in page or the home frame). Should the install fail, the splash stays with its ready status.
class LauncherNavigator final : public StartupNavigator {
 public:
  explicit LauncherNavigator(StartupNavigator*& target) : _target(target) {}
  void showLogin() override {
    if (_target != nullptr) _target->showLogin();
    else qWarning().noquote() << "[STARTUP] no sign-in page is wired in";
  }
  void showHome() override {
    if (_target != nullptr) _target->showHome();
    else qWarning().noquote() << "[STARTUP] no home frame is wired in";
  }

 private:
  StartupNavigator*& _target;
};

// The settings store while it is open; none before the start-up opened it or after a data reset.
AppKeyValueStore* openedAppStorage() {
  try {
    return &appStorage();
  } catch (const AppStorageStateError&) {
    return nullptr;
  }
}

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
                          delete _superResolution.data();
                          delete _rootView.data();
                        }},
                   kShutdownSettleLimits);
}

QStackedWidget& AppLauncher::rootView() { return *_rootView; }

std::optional<int> AppLauncher::prepare() {
  VexiloHttpOverrides::install();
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

namespace {

// The portrait retouch presets as the pick project's create dialog offers them.
QCoro::Task<std::vector<PpRetouchPresetChoice>> retouchPresetChoices(AppDatabase& database,
                                                                   std::shared_ptr<AppClock> clock) {
  PrPresetRepository presets(database, std::move(clock));
  auto listing = presets.getAllPresets();
  const std::vector<PrPreset> all = co_await listing;
  std::vector<PpRetouchPresetChoice> choices;
  for (const PrPreset& preset : all) choices.push_back({.id = preset.id, .name = preset.name});
  co_return choices;
}

// The photos a new pick project takes in (when it was made from some photos of a folder), as its controller
// compares them.
std::optional<QSet<QString>> pickOnlyPaths(const std::optional<QStringList>& paths) {
  if (!paths) return std::nullopt;
  QSet<QString> normalized;
  for (const QString& path : *paths) normalized.insert(QDir::cleanPath(path));
  return normalized;
}

}  // namespace

// Made on first use: they hold the engine client, which exists once the start-up has loaded the engine.
PpPickAppServices& AppLauncher::pickPages() {
  if (!_pickPages) {
    _pickPages = std::make_unique<PpPickAppServices>(PpPickAppServicesDeps{
        .database = *_database,
        .engine = engineClient(),
        .models = *_models,
        .pickService = *_pickService,
        .server = _server.get(),
        .detachedTasks = _detachedTasks,
        .clock = _clock,
    });
  }
  return *_pickPages;
}

void AppLauncher::openPickPhotoPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths) {
  if (!_shell) return;
  if (!_pickFeedback) _pickFeedback = std::make_unique<OverlayViewUtil>(nullptr, _clock);
  ::openPickPhotoPage(
      PpPickPageAppServices{
          .router = [this]() -> AppRouter& { return _shell->router(); },
          .registry = _shell->registry(),
          .pick = pickPages(),
          .events = bus(),
          .viewUtil = *_pickFeedback,
          .telemetry = TrackingService::instance(),
          .clock = _clock,
          .server = _server.get(),
          .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
          .database = _database.get(),
          .pickService = _pickService.get(),
          .cloud = [this] { return makeCloudServiceContext(_session, _clock); },
      },
      project, std::move(pickOnlyNormalizedPaths));
}

// What every tool's pane reaches; the shell they ask for exists once the panes are built.
HomePaneServices AppLauncher::homePaneServices() {
  return HomePaneServices{
      .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
      .router = [this]() -> const AppRouter* { return &_shell->router(); },
      .database = *_database,
      .events = bus(),
      .cloud = makeCloudServiceContext(_session, _clock),
  };
}

QCoro::Task<> AppLauncher::openJigsawTool(QWidget* context) {
  if (!_toolsFeedback) _toolsFeedback = std::make_unique<OverlayViewUtil>(context->window(), _clock);
  JigsawToolDeps tool = jigsawSystemDeps(_session, systemFilePickers());
  tool.viewUtil = _toolsFeedback.get();
  tool.telemetry = &TrackingService::instance();
  tool.clock = _clock;
  JigsawDialogDeps dialog;
  dialog.pickers = systemFilePickers();
  dialog.fetchSvg = tool.fetchSvgText;
  dialog.revealFile = [](QString path) { return ViewUtilSystem::revealFile(path); };
  dialog.viewUtil = _toolsFeedback.get();
  return showJigsawToolDialog(context, std::move(tool), std::move(dialog));
}

void AppLauncher::installShell() {
  _session = appCloudSession();
  // Each tool's pane joins the home frame's table by its rail index.
  HomePaneTable panes;
  PpProjectPaneHooks pickPaneHooks;
  pickPaneHooks.openProject = [this](const PpProject& project, const std::optional<QStringList>& onlyPaths) {
    openPickPhotoPage(project, pickOnlyPaths(onlyPaths));
  };
  pickPaneHooks.openSettings = [this](QWidget* context, std::int64_t projectId) {
    PpSettingDialog::open(context,
                          PpSettingDialogDeps{
                              .database = *_database,
                              .events = &bus(),
                              .afterProjectStructureChange =
                                  [this](std::int64_t id) {
                                    PickServerBridge(*_pickService, _server.get()).afterProjectStructureChange(id);
                                  },
                              .view = std::make_shared<OverlayViewUtil>(context, _clock),
                              .ask = {},
                              .pickPng = {},
                              .openPickPage =
                                  [this](std::int64_t id) { return openPickPhotoControllerOf(_shell->registry(), id); },
                          },
                          projectId, [] {});
  };
  pickPaneHooks.openRemotePick = [this](QWidget* context) {
    openRemotePickDialog(context, _server.get(), TrackingService::instance(), _clock);
  };
  pickPaneHooks.openPresetManager = [this](QWidget* context) {
    PpPickPresetManagerDialog::open(context, PpPickPresetManagerDeps{
                                                 .database = *_database,
                                                 .view = std::make_shared<OverlayViewUtil>(context, _clock),
                                                 .pickPng = {},
                                             });
  };
  pickPaneHooks.openTemplateManager = [this](QWidget* context) {
    openPpUpsellTemplateManager(context, *_database, std::make_shared<OverlayViewUtil>(context, _clock));
  };
  panes[kPpPaneIndex] = ppHomePane({
      .services = homePaneServices(),
      .server = _server.get(),
      .retouchPresets = [this] { return retouchPresetChoices(*_database, _clock); },
      .hooks = pickPaneHooks,
  });
  panes[kFaceClusterPaneIndex] = faceClusterHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const Project& project, const QStringList& initialImportPaths) {
            openFcProjectDetailPage(
                FcProjectDetailAppServices{
                    .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
                    .database = *_database,
                    .events = bus(),
                    .engine = engineClient(),
                    .nameExtractor = PersonNameExtractor::instance(),
                    .models = _models.get(),
                    .telemetry = &TrackingService::instance(),
                    .engineErrors = _engineErrors.get(),
                    .clock = _clock,
                    .makeClusteredView = {},
                },
                project, initialImportPaths);
          },
  });
  _gprView = std::make_unique<OverlayViewUtil>(nullptr, _clock);
  panes[kGprPaneIndex] = gprHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const GprProject& project, const QStringList& initialImportPaths) {
            if (!_gprEngine) _gprEngine = std::make_unique<GprDetailEngineClient>(engineClient());
            openGprProjectDetailPage(
                GprProjectDetailAppServices{
                    .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
                    .database = *_database,
                    .events = bus(),
                    .engine = *_gprEngine,
                    .view = *_gprView,
                    .telemetry = TrackingService::instance(),
                    .nameExtractor = PersonNameExtractor::instance(),
                    .models = *_models,
                    .clock = _clock,
                },
                project, initialImportPaths);
          },
  });
  panes[kOgpPaneIndex] = ogpHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const OgpProject& project, const QStringList& initialImportPaths) {
            openOgpProjectDetailPage(
                OgpProjectDetailAppServices{
                    .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
                    .database = *_database,
                    .events = bus(),
                    .engine = engineClient(),
                    .models = _models.get(),
                    .telemetry = &TrackingService::instance(),
                    .engineErrors = _engineErrors.get(),
                    .clock = _clock,
                    .aiImageSettings = _startupServices ? &_startupServices->aiImageApiSettings() : nullptr,
                    .openHelpDocument =
                        [cloud = makeCloudServiceContext(_session, _clock)](QWidget* context, QString docId) {
                          openHomePaneHelpDocument(context, cloud, std::move(docId));
                        },
                    .settings = openedAppStorage(),
                    .detachedTasks = &_detachedTasks,
                },
                project, initialImportPaths);
          },
  });
  _pickHandoff = std::make_unique<PpPickProjectHandoff>(PpPickProjectHandoffDeps{
      .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
      .database = *_database,
      .events = bus(),
      .detachedTasks = _detachedTasks,
      .openPage = [this](const PpProject& project) { openPickPhotoPage(project, std::nullopt); },
      .clock = _clock,
  });
  panes[kPrPaneIndex] = prHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const PrProject& project, const QStringList& initialImportPaths) {
            openPrProjectDetailPage(
                PrProjectDetailAppServices{
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
                    .database = *_database,
                    .events = bus(),
                    .engine = engineClient(),
                    .models = _models.get(),
                    .clock = _clock,
                    .detachedTasks = &_detachedTasks,
                    .pickers = {},
                    .telemetry = &TrackingService::instance(),
                    .pickProjects = _pickHandoff.get(),
                },
                project, initialImportPaths);
          },
  });
  _pmEngine = std::make_unique<PmBridgeMattingEngine>();
  _pmState = std::make_shared<PmMattingServiceState>();
  _pmSpecs = std::make_unique<PmIdPhotoSpecsStore>(makeCloudServiceContext(_session, _clock));
  panes[kPmPaneIndex] = pmHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const PmProject& project, const QStringList& initialImportPaths) {
            openPmProjectDetailPage(
                PmProjectDetailAppServices{
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .database = *_database,
                    .events = bus(),
                    .engine = *_pmEngine,
                    .mattingState = _pmState,
                    .specs = *_pmSpecs,
                    .downloads = _downloads.get(),
                    .detachedTasks = &_detachedTasks,
                    .clock = _clock,
                },
                project, initialImportPaths);
          },
  });
  _spEngine = std::make_unique<SpBridgeAnalysisEngine>([models = _models.get()] { return models->isReady(); });
  panes[kSpPaneIndex] = spHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const SpProject& project, const QStringList& initialImportPaths) {
            openSpProjectDetailPage(
                SpProjectDetailAppServices{
                    .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .chrome = {.window = _window.get(), .mainController = _mainController.get(), .popRoute = {}},
                    .database = *_database,
                    .events = bus(),
                    .engine = *_spEngine,
                    .images = pickPages().imageCache(),
                    .clock = _clock,
                },
                project, initialImportPaths);
          },
  });
  _ipEngine = std::make_unique<IpBridgeInpaintEngine>();
  _ipPacks = std::make_unique<IpModelInitPacks>(*_models);
  _ipService = std::make_unique<InpaintService>(std::make_shared<InpaintServiceState>(), *_ipEngine, *_ipPacks);
  panes[kIpPaneIndex] = ipHomePane({
      .services = homePaneServices(),
      .openProject =
          [this](const IpProject& project, const QStringList& initialImportPaths) {
            openIpProjectDetailPage(
                IpProjectDetailAppServices{
                    .router = [this]() -> AppRouter& { return _shell->router(); },
                    .database = *_database,
                    .events = bus(),
                    .service = *_ipService,
                    .telemetry = TrackingService::instance(),
                    .http = _http.get(),
                    .clock = _clock,
                },
                project, initialImportPaths);
          },
  });
  panes[kToolsPaneIndex] = ptToolsHomePane({
      .registry = [this]() -> ServiceRegistry& { return _shell->registry(); },
      .telemetry = &TrackingService::instance(),
      .clock = _clock,
      .engine = [this]() -> EngineApiClient& { return engineClient(); },
      .tasks = &_detachedTasks,
      .otherTool = [this](const QString& key) -> std::function<QCoro::Task<>(QWidget*)> {
        if (key != QStringLiteral("jigsaw")) return {};
        return [this](QWidget* context) { return openJigsawTool(context); };
      },
  });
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
      .tools = homeToolHooks(),
      .panes = homePanesByIndex(std::move(panes)),
      // A token the credential store refused at the sign-in lasts this run only; the sign-in page had
      // already passed.
      .homeNotice = [] { return sessionTokenStorage().takeMemoryOnlyNotice(); },
  });
  if (auto installed = _shell->install(); !installed) {
    qWarning().noquote() << "[STARTUP] the shell's routes are not installed:" << installed.error();
    return;
  }
  _navigator = &_shell->startupNavigator();
}

SingleModelPageServices AppLauncher::singleModelPageServices() {
  if (!_singleModelEngine) _singleModelEngine = std::make_unique<SingleModelBridgeEngine>();
  return SingleModelPageServices{
      .engine = *_singleModelEngine,
      .downloads = *_downloads,
      .telemetry = TrackingService::instance(),
      .clock = _clock,
      .view = {},
      .pickers = {},
      .isTopmost = {},
      .endWork = &_detachedTasks,
  };
}

HomeToolHooks AppLauncher::homeToolHooks() {
  HomeToolHooks hooks;
  hooks.openEyeDetection = [this] {
    auto page = std::make_unique<EyeDetectionPage>(EyeDetectionPageDeps{
        .service = EyeDetectionService(),
        .downloads = *_downloads,
        .telemetry = TrackingService::instance(),
        .clock = _clock,
        .view = {},
        .pickers = {},
        .isTopmost = {},
        .downloadModels =
            [this](QWidget* context, QString title, MissingModelFiles missing) {
              return ModelDownloadDialog::show(context, std::move(title), std::move(missing),
                                               ModelDownloadDialog::downloaderOver(*_http));
            },
        .linkOrCopy = {},
        .openFolder = {},
        .trackEngineError =
            [this](const std::exception& error) { _engineErrors->trackAiEngineError(error, QStringLiteral("eye_detection")); },
        .leave = [this] { _shell->router().pop(); },
        .images = nullptr,
    });
    _shell->router().pushPage(std::move(page), QStringLiteral("/eye_detection"));
  };
  hooks.openFaceRestoration = [this] {
    auto page = std::make_unique<FaceRestorationPage>(FaceRestorationPageDeps{
        .services = singleModelPageServices(),
        .readPixelSize = {},
        .revealFile = {},
        .leave = [this] { _shell->router().pop(); },
    });
    _shell->router().pushPage(std::move(page), QStringLiteral("/face_restoration"));
  };
  hooks.openSuperResolution = [this] {
    _superResolution =
        openSuperResolutionDialog(_rootView, SuperResolutionPageDeps{.services = singleModelPageServices(), .openFolder = {}});
  };
  return hooks;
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

void AppLauncher::activateMainWindow() {
  if (_window->isMinimized()) _window->restore();
  _window->show();
  _window->focus();
}
