// The app's shell around the root view: the router with its three routes, the controller registry, the
// application menu bar above the pages, and the home frame built with the services of the running app.
// The launcher hands it the root view once the splash is up; the start-up then ends through
// startupNavigator(). Pages and dialogs owned by other modules come in as factories and hooks.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <memory>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_dialog_hooks.h"
#include "page/home/home_tools.h"
#include "service/api/cloud_service_context.h"

class AccountCloudSession;
class AppClock;
class AppHomeServices;
class AppMenuBar;
class AppRouter;
class AppTelemetry;
class DesktopWindow;
class MainController;
class MainWindowControl;
class MethodChannels;
class QNetworkAccessManager;
class QStackedWidget;
class Server;
class ServiceRegistry;
class StartupNavigator;
class UrlLauncher;

struct AppShellDeps {
  QStackedWidget* root = nullptr;  // the host window's root view; its current page is taken as the splash
  MainWindowControl* window = nullptr;
  MainController* mainController = nullptr;
  DesktopWindow* desktopWindow = nullptr;  // the login frame on sign-out
  const MethodChannels* channels = nullptr;
  AppTelemetry* telemetry = nullptr;
  std::shared_ptr<AppClock> clock;
  CloudServiceContext cloud;
  std::shared_ptr<AccountCloudSession> session;  // receives the home frame's sign-out
  QPointer<Server> server;
  std::function<std::unique_ptr<QWidget>()> splashPage;  // a fresh splash when the router goes back to it
  std::function<std::unique_ptr<QWidget>()> loginPage;
  std::function<QCoro::Task<>(bool silent)> checkVersion;
  // Empty official-site and help-document hooks get the app's own: the browser and the help links.
  HomeDialogHooks dialogs;
  HomeToolHooks tools;
  HomePaneFactory panes;
  // A warning for each home frame to show once it is up, given once (the credential store refused the
  // sign-in's token).
  std::function<std::optional<QString>()> homeNotice;
};

class APP_EXPORT AppShell {
 public:
  explicit AppShell(AppShellDeps deps);
  ~AppShell();
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // Routes, redirect and menu bar; fails when a page factory is missing.
  std::expected<void, QString> install();

  AppRouter& router() { return *_router; }
  ServiceRegistry& registry() { return *_registry; }
  StartupNavigator& startupNavigator() { return *_navigator; }
  AppMenuBar* menuBar() const { return _menuBar; }

 private:
  std::unique_ptr<QWidget> buildHome();
  QCoro::Task<> leaveHome();
  void fillDefaultHooks();

  AppShellDeps _deps;
  std::unique_ptr<ServiceRegistry> _registry;
  std::unique_ptr<AppRouter> _router;
  std::unique_ptr<StartupNavigator> _navigator;
  std::unique_ptr<AppHomeServices> _homeServices;
  std::unique_ptr<UrlLauncher> _urls;
  std::unique_ptr<QNetworkAccessManager> _network;
  AppMenuBar* _menuBar = nullptr;  // owned by the window
};
