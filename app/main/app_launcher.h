// The app layer's entry: it prepares the process (outbound HTTP policy, Qt's image size limit, single
// instance, crash hooks), then, with the event loop running, applies a pending data reset, opens the settings
// store, builds the root view on the splash screen and shows the frameless main window. It owns the shell's
// services for the life of the process.
#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "main/app_host.h"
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
struct AppToolContext;
class GroupPhotoRosterWiring;
class HomeToolsWiring;
class InpaintWiring;
class PhotoToolsWiring;
class PickPhotoWiring;
class PortraitMattingWiring;
class SmartPickWiring;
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
class PickServerService;
class PpHttpHooks;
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
  // Whether the basic models, which load behind the first page, are there.
  bool basicModelsReady() const;
  // Lays the project's pick page over the shell's pages (after the start-up has installed the shell).
  void openPickPhotoPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths = std::nullopt);

 private:
  QCoro::Task<> run();
  QCoro::Task<> startUserInterface();
  // Builds each tool's wiring over the shared start-up objects and the shell on their panes, in rail order.
  void installShell();
  void activateMainWindow();
  // A failed load of the basic models: on the home frame, at once or when it appears.
  void showModelFailure(const QString& message);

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
  // What every tool's wiring uses of the above. The pick pages' services go before the shell, whose
  // registry holds the pick controllers that use them.
  std::unique_ptr<AppToolContext> _toolContext;
  std::unique_ptr<PickPhotoWiring> _pickPhoto;
  std::unique_ptr<AppStartupServices> _startupServices;
  std::unique_ptr<AppWindowListener> _windowListener;
  std::shared_ptr<SplashStartup> _splashStartup;
  std::shared_ptr<AccountCloudSession> _session;
  std::unique_ptr<AppShell> _shell;
  // Each tool's wiring with the objects only it uses.
  std::unique_ptr<GroupPhotoRosterWiring> _roster;
  std::unique_ptr<PortraitMattingWiring> _matting;
  std::unique_ptr<SmartPickWiring> _smartPick;
  std::unique_ptr<InpaintWiring> _inpaint;
  std::unique_ptr<PhotoToolsWiring> _photoTools;
  std::unique_ptr<HomeToolsWiring> _homeTools;
  StartupNavigator* _navigator = nullptr;
  std::unique_ptr<StartupNavigator> _forwardingNavigator;
  QPointer<QStackedWidget> _rootView;  // owned by the host's window
  std::optional<QString> _modelFailureNotice;  // for the next home frame
  DetachedTasks _detachedTasks;  // closed pages' engine calls, drained before the services go
};
