// The roster project page as the running app opens it: its controller over the app's database, bus, engine,
// model packs, name extractor and telemetry, the roster's progress dialog and row-count question over the
// page, and the page laid over the router's pages, its close button going back to the page below.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "group_photo_roster/data/gpr_project.h"
#include "group_photo_roster/page/detail/gpr_project_detail_page.h"
#include "page/component/window/window_chrome.h"

class AppDatabase;
class AppRouter;
class AppTelemetry;
class EventBus;
class GprDetailEngine;
class ModelInitManager;
class PersonNameExtractor;
class ServiceRegistry;
class ViewUtil;

struct GprProjectDetailAppServices {
  // Asked when a page opens: the shell that owns them exists by then.
  std::function<ServiceRegistry&()> registry;
  std::function<AppRouter&()> router;
  WindowChrome chrome;  // its popRoute is the router's
  // All of these outlive every page and every controller a closed page leaves running.
  AppDatabase& database;
  EventBus& events;
  GprDetailEngine& engine;
  ViewUtil& view;  // the app-wide bars of the controllers
  AppTelemetry& telemetry;
  PersonNameExtractor& nameExtractor;
  ModelInitManager& models;
  std::shared_ptr<AppClock> clock;  // required
};

// The location the router reports while a roster project page is on top.
inline constexpr char kGprProjectDetailLocation[] = "/group_photo_roster/project";

APP_EXPORT GprProjectDetailPageDeps gprProjectDetailPageDeps(const GprProjectDetailAppServices& services);
// Lays the project's page over the router's pages; `initialImportPaths` are imported once it is up.
APP_EXPORT void openGprProjectDetailPage(const GprProjectDetailAppServices& services, const GprProject& project,
                                         const QStringList& initialImportPaths);
