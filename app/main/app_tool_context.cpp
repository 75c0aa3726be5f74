#include "main/app_tool_context.h"

#include "controller/main_controller.h"
#include "page/component/window/main_window_control.h"
#include "routes/app_shell.h"
#include "service/api/account_cloud_session.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

ServiceRegistry& AppToolContext::registry() const { return shell()->registry(); }

AppRouter& AppToolContext::router() const { return shell()->router(); }

std::function<ServiceRegistry&()> AppToolContext::registryLookup() const {
  return [this]() -> ServiceRegistry& { return registry(); };
}

std::function<AppRouter&()> AppToolContext::routerLookup() const {
  return [this]() -> AppRouter& { return router(); };
}

WindowChrome AppToolContext::chrome() const {
  return {.window = &window, .mainController = &mainController, .popRoute = {}};
}

CloudServiceContext AppToolContext::cloud() const { return makeCloudServiceContext(session, clock); }

HomePaneServices AppToolContext::paneServices() const {
  return HomePaneServices{
      .registry = registryLookup(),
      .router = [this]() -> const AppRouter* { return &router(); },
      .database = database,
      .events = bus(),
      .cloud = cloud(),
  };
}
