// What every tool's home pane reaches in the running app: the shell's registry and router (asked when a pane
// is built, since the shell that owns them exists by then), the project list's database and bus (both
// outlive the panes) and the cloud context of its help documents.
#pragma once

#include <functional>

#include "service/api/cloud_service_context.h"

class AppDatabase;
class AppRouter;
class EventBus;
class ServiceRegistry;

struct HomePaneServices {
  std::function<ServiceRegistry&()> registry;
  std::function<const AppRouter*()> router;
  AppDatabase& database;
  EventBus& events;
  CloudServiceContext cloud;
};
