// The smart pick project page as the running app opens it: the detail controller over the app's database,
// bus and engine (the system's file and folder dialogs, the engine's image sizes), the app-wide decoded
// photos, drops only while the page is on top, and the page laid over the router's pages, its close button
// going back to the page below.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "smart_pick/data/sp_project.h"

class AppClock;
class AppDatabase;
class AppRouter;
class DecodedImageCache;
class EventBus;
class ServiceRegistry;
class SpAnalysisEngine;

struct SpProjectDetailAppServices {
  // Asked when a page opens: the shell that owns them exists by then.
  std::function<ServiceRegistry&()> registry;
  std::function<AppRouter&()> router;
  WindowChrome chrome;  // its popRoute is the router's
  AppDatabase& database;  // these outlive every page
  EventBus& events;
  SpAnalysisEngine& engine;
  DecodedImageCache& images;
  std::shared_ptr<AppClock> clock;  // required
};

// The location the router reports while a project page is on top.
inline constexpr char kSpProjectDetailLocation[] = "/smart_pick/project";

// Lays the project's page over the router's pages; `initialImportPaths` are imported once it has loaded.
APP_EXPORT void openSpProjectDetailPage(const SpProjectDetailAppServices& services, const SpProject& project,
                                        const QStringList& initialImportPaths);
