// The best-group project page as the running app opens it: the controllers over the app's database, bus,
// engine and model packs, drops only while the page is on top, and the page laid over the router's pages,
// its close button going back to the page below.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/page/detail/ogp_detail_page_deps.h"
#include "page/component/window/window_chrome.h"

class AiEngineErrorTracker;
class AppDatabase;
class AppRouter;
class AppTelemetry;
class EngineApiClient;
class ModelInitManager;

struct OgpProjectDetailAppServices {
  // Asked when a page opens: the shell that owns them exists by then.
  std::function<ServiceRegistry&()> registry;
  std::function<AppRouter&()> router;
  WindowChrome chrome;  // its popRoute is the router's
  // The project's data, change notices and engine; all outlive every page.
  AppDatabase& database;
  EventBus& events;
  EngineApiClient& engine;
  ModelInitManager* models = nullptr;  // required; outlives every page
  AppTelemetry* telemetry = nullptr;   // none: the app's tracking service
  AiEngineErrorTracker* engineErrors = nullptr;
  std::shared_ptr<AppClock> clock;  // required
};

// The location the router reports while a project page is on top.
inline constexpr char kOgpProjectDetailLocation[] = "/optimal_group_photo/project";

APP_EXPORT OgpProjectDetailPageDeps ogpProjectDetailPageDeps(const OgpProjectDetailAppServices& services);
// Lays the project's page over the router's pages; `initialImportPaths` are imported once it is up.
APP_EXPORT void openOgpProjectDetailPage(const OgpProjectDetailAppServices& services, const OgpProject& project,
                                         const QStringList& initialImportPaths);
