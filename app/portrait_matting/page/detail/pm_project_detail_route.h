// The matting project page as the running app opens it: over the app's database, bus, matting engine and
// state, the ID-photo specifications kept for the process, the app's file pickers, and laid over the
// router's pages, its close control going back to the page below.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"

class AppClock;
class AppDatabase;
class AppRouter;
class DetachedTasks;
class EventBus;
class ModelDownloadService;
class PmIdPhotoSpecsStore;
class PmMattingEngine;
struct PmMattingServiceState;

struct PmProjectDetailAppServices {
  std::function<AppRouter&()> router;  // asked when a page opens
  // All of these outlive every page.
  AppDatabase& database;
  EventBus& events;
  PmMattingEngine& engine;
  std::shared_ptr<PmMattingServiceState> mattingState;
  PmIdPhotoSpecsStore& specs;
  ModelDownloadService* downloads = nullptr;  // none: no download offered
  DetachedTasks* detachedTasks = nullptr;     // none: a closed page's end work runs on its own
  std::shared_ptr<AppClock> clock;            // required
};

// The location the router reports while a matting project page is on top.
inline constexpr char kPmProjectDetailLocation[] = "/portrait_matting/project";

// Lays the project's page over the router's pages.
APP_EXPORT void openPmProjectDetailPage(const PmProjectDetailAppServices& services, const PmProject& project,
                                        const QStringList& initialImportPaths);
