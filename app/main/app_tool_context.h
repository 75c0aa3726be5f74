// The start-up objects every tool's wiring may use: the launcher owns them, and all of them outlive every
// pane and page. The shell exists only once the panes are built, so the wirings reach it through `shell`
// when a pane or page opens.
#pragma once

#include <functional>
#include <memory>

#include "page/component/window/window_chrome.h"
#include "page/home/home_pane_services.h"
#include "service/api/cloud_service_context.h"

class AccountCloudSession;
class AiEngineErrorTracker;
class AppClock;
class AppDatabase;
class AppRouter;
class AppShell;
class AppStartupServices;
class DetachedTasks;
class MainController;
class MainWindowControl;
class ModelDownloadService;
class ModelInitManager;
class PickServerService;
class QtModelHttpClient;
class Server;
class ServiceRegistry;

struct AppToolContext {
  AppDatabase& database;
  ModelInitManager& models;
  AiEngineErrorTracker& engineErrors;
  ModelDownloadService& downloads;
  QtModelHttpClient& http;
  PickServerService& pickService;
  Server* server;
  MainWindowControl& window;
  MainController& mainController;
  DetachedTasks& detachedTasks;
  std::shared_ptr<AppClock> clock;
  std::shared_ptr<AccountCloudSession> session;
  AppStartupServices* startupServices;  // none in a start-up that built no splash page
  std::function<AppShell*()> shell;  // none before the panes are built

  ServiceRegistry& registry() const;
  AppRouter& router() const;
  // The same two, asked when a page opens.
  std::function<ServiceRegistry&()> registryLookup() const;
  std::function<AppRouter&()> routerLookup() const;
  // The title bar's window controls of a detail page; its popRoute is the router's.
  WindowChrome chrome() const;
  CloudServiceContext cloud() const;
  // What every tool's home pane reaches.
  HomePaneServices paneServices() const;
};
