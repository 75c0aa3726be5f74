// The retouch project page as the running app opens it: the page state and the preview pipeline over the
// app's database, bus, engine and model packs, owned with the page by one route page laid over the
// router's pages. Closing the route disposes both, which releases the preview session, trims the cache
// folder and lets go of the model pack; that work keeps the state and pipeline until it has ended.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "portrait_retouch/data/pr_project.h"
#include "utils/file_pickers.h"

class AppClock;
class AppDatabase;
class AppRouter;
class AppTelemetry;
class PickProjectHandoff;
class DetachedTasks;
class EngineApiClient;
class EventBus;
class ModelInitManager;
class PrPageState;
class PrPreviewPipeline;
class PrProjectDetailPage;

struct PrProjectDetailAppServices {
  std::function<AppRouter&()> router;  // asked when a page opens
  WindowChrome chrome;                 // the title bar's; the route closes the page itself
  AppDatabase& database;               // outlives every page
  EventBus& events;                    // likewise
  EngineApiClient& engine;             // likewise
  ModelInitManager* models = nullptr;  // required; outlives every page
  std::shared_ptr<AppClock> clock;     // required
  // Keeps a closed page's last engine and file work (the pack's release, the cache trim) until it ends;
  // none: that work is dropped with the page.
  DetachedTasks* detachedTasks = nullptr;
  // The add requests' choosers; members left empty are the system's.
  FilePickers pickers{};
  AppTelemetry* telemetry = nullptr;  // the export's start and finish; none: not recorded
  // The client-selection tool's hand-off; none: the export menu offers the local export only.
  PickProjectHandoff* pickProjects = nullptr;
};

// The location the router reports while a retouch project page is on top.
inline constexpr char kPrProjectDetailLocation[] = "/portrait_retouch/project";

class APP_EXPORT PrProjectDetailRoute : public QWidget {
  Q_OBJECT

 public:
  // Starts the state with the photos to import after its first load.
  // `router` is popped by the page's close button; none: the button closes nothing.
  PrProjectDetailRoute(const PrProjectDetailAppServices& services, const PrProject& project,
                       const QStringList& initialImportPaths, AppRouter* router = nullptr, QWidget* parent = nullptr);
  ~PrProjectDetailRoute() override;

  PrPageState& state() const;
  PrPreviewPipeline& pipeline() const;
  PrProjectDetailPage* page() const { return _page; }

  // What the page runs on, declared in the order they are made.
  struct Parts;

 private:
  DetachedTasks* _detachedTasks = nullptr;
  std::unique_ptr<Parts> _parts;
  PrProjectDetailPage* _page = nullptr;
};

// Lays the project's page over the router's pages.
APP_EXPORT void openPrProjectDetailPage(const PrProjectDetailAppServices& services, const PrProject& project,
                                        const QStringList& initialImportPaths);
