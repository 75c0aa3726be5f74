// The inpaint editor as the running app opens it: over the app's database, bus and inpaint service, the
// system's pickers and the app's tracking, laid over the router's pages, its close control going back.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "inpaint/data/ip_project.h"

class AppClock;
class AppDatabase;
class AppRouter;
class AppTelemetry;
class EventBus;
class InpaintService;
class ModelHttpClient;

struct IpProjectDetailAppServices {
  std::function<AppRouter&()> router;  // asked when a page opens
  AppDatabase& database;               // these outlive every page
  EventBus& events;
  InpaintService& service;
  AppTelemetry& telemetry;
  ModelHttpClient* http = nullptr;  // the model downloads; none: no download offered
  std::shared_ptr<AppClock> clock;  // required
};

inline constexpr char kIpProjectDetailLocation[] = "/inpaint/project";

APP_EXPORT void openIpProjectDetailPage(const IpProjectDetailAppServices& services, const IpProject& project,
                                        const QStringList& initialImportPaths);
