// Checking a tool's home pane builder from a test: a cloud context on the test's clock, and the pane built
// twice over one registry (the second build must find the controller the first registered), then shown in
// a window until its list has loaded.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"
#include "routes/service_registry.h"
#include "service/api/cloud_service_context.h"
#include "support/project_pane_probe.h"

namespace test_support {

inline CloudServiceContext cloudOnClock(std::shared_ptr<AppClock> clock) {
  return CloudServiceContext{.baseUrl = {}, .transport = nullptr, .clock = std::move(clock), .session = nullptr};
}

// A pane's services over the test's registry, database and bus: no router (nothing covers the home frame)
// and the cloud on the test's clock.
inline HomePaneServices homePaneServicesOver(ServiceRegistry& registry, AppDatabase& database, EventBus& events,
                                             std::shared_ptr<AppClock> clock) {
  return HomePaneServices{.registry = [&registry]() -> ServiceRegistry& { return registry; },
                          .router = []() -> const AppRouter* { return nullptr; },
                          .database = database,
                          .events = events,
                          .cloud = cloudOnClock(std::move(clock))};
}

// The first pane the builder makes, shown filling `window` once its list has loaded; null (with a failure)
// when it is no `Pane` or a second build registers another controller.
template <class Pane, class Controller>
std::unique_ptr<QWidget> shownHomePane(const HomePaneBuilder& build, ServiceRegistry& registry, QWidget* window) {
  std::unique_ptr<QWidget> first = build();
  if (qobject_cast<Pane*>(first.get()) == nullptr) {
    ADD_FAILURE() << "the builder made no pane of the tool";
    return nullptr;
  }
  Controller* registered = registry.find<Controller>();
  if (registered == nullptr) {
    ADD_FAILURE() << "no controller registered";
    return nullptr;
  }
  EXPECT_NE(build(), nullptr);
  EXPECT_EQ(registry.find<Controller>(), registered) << "every pane finds the one controller";
  first->setParent(window);
  first->setGeometry(window->rect());
  first->show();
  EXPECT_TRUE(settleUntil([registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  return first;
}

}  // namespace test_support
