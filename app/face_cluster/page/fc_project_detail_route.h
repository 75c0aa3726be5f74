// The project page as the running app opens it: the controller over the app's database, bus, engine,
// telemetry and model packs, the not-yet-clustered view's drops only while the page is on top, and the
// page laid over the router's pages, its close control going back to the page below.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "face_cluster/page/fc_project_detail_page.h"

class AiEngineErrorTracker;
class AppClock;
class AppDatabase;
class AppRouter;
class AppTelemetry;
class EngineApiClient;
class EventBus;
class ModelInitManager;
class PersonNameExtractor;
class ServiceRegistry;

struct FcProjectDetailAppServices {
  // Asked when a page opens: the shell that owns them exists by then.
  std::function<ServiceRegistry&()> registry;
  std::function<AppRouter&()> router;
  WindowChrome chrome;  // its popRoute is the router's
  // The project's data and change notices; both outlive every page.
  AppDatabase& database;
  EventBus& events;
  // The engine's client and the person-name extractor of the naming runs; both outlive every page.
  EngineApiClient& engine;
  PersonNameExtractor& nameExtractor;
  ModelInitManager* models = nullptr;  // required; outlives every page
  AppTelemetry* telemetry = nullptr;
  AiEngineErrorTracker* engineErrors = nullptr;
  std::shared_ptr<AppClock> clock;  // required
  FcClusteredViewFactory makeClusteredView;  // none: the clustered view with the photo sidebar
};

// The location the router reports while a project page is on top.
inline constexpr char kFcProjectDetailLocation[] = "/face_cluster/project";

APP_EXPORT FcProjectDetailPageDeps fcProjectDetailPageDeps(const FcProjectDetailAppServices& services);
// Lays the project's page over the router's pages.
APP_EXPORT void openFcProjectDetailPage(const FcProjectDetailAppServices& services, const Project& project,
                                        const QStringList& initialImportPaths);
