// The app layer's entry: it prepares the process (outbound HTTP policy, single instance, crash hooks),
// then, with the event loop running, applies a pending data reset, opens the settings store, builds the
// root view on the splash screen and shows the frameless main window. It owns the shell's services for
// the life of the process.
#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "main/app_host.h"
#include "page/home/home_pane_services.h"
#include "pick_photo/data/pp_project.h"
#include "utils/detached_tasks.h"

class AccountCloudSession;
class AiEngineErrorTracker;
class AppShell;
class AppClock;
class AppDatabase;
class AppProcessControl;
class AppRunningWork;
class AppStartupServices;
class CredentialStore;
class AppWindowListener;
class SuperResolutionPage;
class GprDetailEngine;
class ViewUtil;
class ListenerServerRunner;
class BridgeModelEngineClient;
class CrashHooks;
class CrashReporter;
class DesktopWindow;
class MainController;
class MainWindowControl;
class ModelDownloadService;
class ModelInitManager;
class OnnxInferTelemetry;
class PpPickProjectHandoff;
class PickServerService;
class PmIdPhotoSpecsStore;
class InpaintService;
class IpInpaintEngine;
class IpModelPacks;
class SpAnalysisEngine;
class PmMattingEngine;
class SingleModelEngine;
struct HomeToolHooks;
struct SingleModelPageServices;
struct PmMattingServiceState;
class PpHttpHooks;
class OverlayViewUtil;
class PpPickAppServices;
class QStackedWidget;
class QWidget;
class QtModelHttpClient;
class Server;
class SingleInstanceLock;
class SplashStartup;
class StartupMarks;
class StartupNavigator;

inline constexpr char kMainWindowTitle[] = "墨岚册-DErez";

class APP_EXPORT AppLauncher {
 public:
  explicit AppLauncher(AppHostContext host);
  ~AppLauncher();
  AppLauncher(const AppLauncher&) = delete;
  AppLauncher& operator=(const AppLauncher&) = delete;

  // The steps that decide whether this process goes on. An exit status when it must end now: 0 after
  // handing over to the running instance, -1 when the single-instance socket cannot be created.
  std::optional<int> prepare();
  // The rest, on the event loop; a failure is reported as a crash and ends the event loop with status 1.
  void start();

  // Where the start-up goes when done; without one the splash stays with the ready status.
  void setNavigator(StartupNavigator* navigator) { _navigator = navigator; }
  // Where the session token and the AI provider keys are kept, set before start(); none: the desktop
  // session's credential store.
  void setCredentialStore(std::shared_ptr<CredentialStore> store) { _credentials = std::move(store); }
  // The splash page on the shell's services, for the route "/splash" (made once per process: the
  // start-up runs once).
  std::unique_ptr<QWidget> createSplashPage();
  // The sign-in page of the route "/login".
  std::unique_ptr<QWidget> createLoginPage();
  DesktopWindow& desktopWindow() { return *_desktopWindow; }
  MainController& mainController() { return *_mainController; }
  QStackedWidget& rootView();
  // Lays the project's pick page over the shell's pages (after the start-up has installed the shell).
  void openPickPhotoPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths = std::nullopt);

 private:
  QCoro::Task<> run();
  HomePaneServices homePaneServices();
  // The single-model tools the rail and the menu open: face restoration as a page on the root router, super
  // resolution as a dialog over the window.
  HomeToolHooks homeToolHooks();
  // The engine (made on first use), downloads, telemetry and end-work keeper of the single-model pages.
  SingleModelPageServices singleModelPageServices();
  // The jigsaw tool from the tools pane, over the window of `context`; completes when its dialog has closed.
  QCoro::Task<> openJigsawTool(QWidget* context);
  QCoro::Task<> startUserInterface();
  void installShell();
  // The services every pick page's controller uses, made on first use.
  PpPickAppServices& pickPages();
  void activateMainWindow();

  AppHostContext _host;
  std::shared_ptr<CredentialStore> _credentials;
  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<AppRunningWork> _runningWork;  // named by the quit question; outlives its listener
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<MainWindowControl> _window;
  std::unique_ptr<DesktopWindow> _desktopWindow;
  std::unique_ptr<MainController> _mainController;
  std::unique_ptr<SingleInstanceLock> _lock;
  std::unique_ptr<AppProcessControl> _exit;
  std::unique_ptr<CrashReporter> _crashReporter;
  std::unique_ptr<CrashHooks> _crashHooks;
  std::unique_ptr<StartupMarks> _marks;
  std::unique_ptr<BridgeModelEngineClient> _engine;
  std::unique_ptr<QtModelHttpClient> _http;
  std::unique_ptr<ModelDownloadService> _downloads;  // the on-demand model downloads, over _http
  std::unique_ptr<OnnxInferTelemetry> _inferTelemetry;
  std::unique_ptr<AiEngineErrorTracker> _engineErrors;
  std::unique_ptr<ModelInitManager> _models;
  // The listeners call into the pick routes: these go after the runner.
  std::unique_ptr<PickServerService> _pickService;
  std::unique_ptr<PpHttpHooks> _pickHttp;
  std::unique_ptr<ListenerServerRunner> _serverRunner;
  std::unique_ptr<Server> _server;
  // What the pick pages' controllers use of the above, with the app-wide decoded-photo cache.
  std::unique_ptr<PpPickAppServices> _pickPages;
  std::unique_ptr<OverlayViewUtil> _pickFeedback;  // the pick pages' info bars, over the home frame
  // What the retouch pages use to make a pick project of their export and open its page.
  std::unique_ptr<PpPickProjectHandoff> _pickHandoff;
  std::unique_ptr<AppStartupServices> _startupServices;
  std::unique_ptr<AppWindowListener> _windowListener;
  std::shared_ptr<SplashStartup> _splashStartup;
  std::shared_ptr<AccountCloudSession> _session;
  std::unique_ptr<AppShell> _shell;
  // The matting tool's engine client state and specifications, one each for the process.
  std::unique_ptr<PmMattingEngine> _pmEngine;
  std::unique_ptr<SingleModelEngine> _singleModelEngine;  // face restoration and super resolution
  std::shared_ptr<PmMattingServiceState> _pmState;
  std::unique_ptr<PmIdPhotoSpecsStore> _pmSpecs;
  // The roster's engine client and its controllers' app-wide bars; they outlive every roster page.
  std::unique_ptr<GprDetailEngine> _gprEngine;
  std::unique_ptr<ViewUtil> _gprView;
  std::unique_ptr<ViewUtil> _toolsFeedback;  // the jigsaw tool's info bars, over the home frame
  // The inpaint tool's engine client and its hold on the model pack, one each for the process.
  std::unique_ptr<IpInpaintEngine> _ipEngine;
  std::unique_ptr<IpModelPacks> _ipPacks;
  std::unique_ptr<InpaintService> _ipService;
  // The smart pick tool's engine client, for the process.
  std::unique_ptr<SpAnalysisEngine> _spEngine;
  StartupNavigator* _navigator = nullptr;
  std::unique_ptr<StartupNavigator> _forwardingNavigator;
  QPointer<QStackedWidget> _rootView;  // owned by the host's window
  // The enlargement dialog while it is open: a dialog of the host's window, outside the root view, whose
  // page releases its model through _singleModelEngine when it goes.
  QPointer<SuperResolutionPage> _superResolution;
  DetachedTasks _detachedTasks;  // closed pages' engine calls, drained before the services go
};
