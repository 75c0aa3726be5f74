// The pick page as the running app opens it: its controller over the app's pick services, bus, feedback and
// telemetry, registered in the shell's registry, laid over the router's pages; its close button and its
// galleries' close go back to the page below.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "service/api/cloud_service_context.h"
#include "pick_photo/data/pp_project.h"

class AppClock;
class AppDatabase;
class AppRouter;
class PickServerService;
class AppTelemetry;
class EventBus;
class PpPickAppServices;
class Server;
class ServiceRegistry;
class ViewUtil;

struct PpPickPageAppServices {
  std::function<AppRouter&()> router;  // asked when a page opens
  ServiceRegistry& registry;           // all of these outlive every page
  PpPickAppServices& pick;
  EventBus& events;
  ViewUtil& viewUtil;
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock;  // required
  QPointer<Server> server;          // none: the title bar offers no sharing
  WindowChrome chrome{};            // the window the title bar drags
  AppDatabase* database = nullptr;  // with the two below, the share dialogs; none: no share dialogs
  PickServerService* pickService = nullptr;
  std::function<CloudServiceContext()> cloud;  // the short links
};

// The location the router reports while a pick page is on top.
inline constexpr char kPickPhotoPageLocation[] = "/pick_photo/project";

// Lays the project's pick page over the router's pages; `pickOnlyNormalizedPaths` as the project was just made
// from dropped photos.
APP_EXPORT void openPickPhotoPage(const PpPickPageAppServices& services, const PpProject& project,
                                  std::optional<QSet<QString>> pickOnlyNormalizedPaths = std::nullopt);
