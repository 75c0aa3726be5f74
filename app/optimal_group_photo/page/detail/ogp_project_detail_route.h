// The best-group project page as the running app opens it: the controllers over the app's database, bus,
// engine, model packs and AI image settings, drops only while the page is on top, dialogs over the router's
// top page, and the page laid over the router's pages, its close button going back to the page below.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/page/detail/ogp_detail_page_deps.h"
#include "page/component/window/window_chrome.h"

class AiEngineErrorTracker;
class AiImageApiSettingsStorage;
class AppDatabase;
class AppKeyValueStore;
class AppRouter;
class AppTelemetry;
class DetachedTasks;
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
  // The process's AI image settings; none: AI repaint starts unconfigured and offers no settings dialog.
  AiImageApiSettingsStorage* aiImageSettings = nullptr;
  // Opens a help document from a dialog's link; none: the links do nothing.
  std::function<void(QWidget* context, QString docId)> openHelpDocument;
  AppKeyValueStore* settings = nullptr;  // the page's stored switches; none: not stored
  // Keeps a closed page's engine calls until they end; none: they are let go.
  DetachedTasks* detachedTasks = nullptr;
};

// The location the router reports while a project page is on top.
inline constexpr char kOgpProjectDetailLocation[] = "/optimal_group_photo/project";

APP_EXPORT OgpProjectDetailPageDeps ogpProjectDetailPageDeps(const OgpProjectDetailAppServices& services);
// Lays the project's page over the router's pages; `initialImportPaths` are imported once it is up.
APP_EXPORT void openOgpProjectDetailPage(const OgpProjectDetailAppServices& services, const OgpProject& project,
                                         const QStringList& initialImportPaths);
