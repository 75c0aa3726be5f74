// The home controller: its start, pane events, the cloud's switches, the account refresh and sign-out.
#include <gtest/gtest.h>

#include "controller/app_controller.h"
#include "home_fixture.h"
#include "recording_telemetry.h"
#include "routes/service_registry.h"
#include "run_until_done.h"
#include "widgets_shared/recording_view_util.h"

namespace {

// Runs AppController against scripted services, a recording telemetry and a recording view, then
// checks what the controller holds, what it asked for and what it recorded. A test fills the
// fake's fields first, because registering the controller through start() already runs its loads
// and records the first pane. Later steps call the controller directly, and runUntilDone drives
// the calls that return a task. The table of configurations builds its own controllers and calls
// onInit itself. Members are destroyed in reverse order, so the registry that took the controller
// goes before the view, telemetry and services the controller was given.
class HomeControllerTest : public ::testing::Test {
 protected:
  // The registered controller; fails the test when it signed out at once.
  AppController& start() {
    // put() runs the controller's start before it returns, and gives null when the controller was
    // removed during that start.
    AppController* controller = registry.put(std::make_unique<AppController>(nullptr, services, telemetry, view));
    // ASSERT macros need a void function, and this one returns a reference, so it throws;
    // GoogleTest reports the exception as a failure of the running test.
    if (!controller) throw std::runtime_error("the controller signed out while starting");
    // Connected only after the start, so notifications sent while starting are not in the count.
    // Tests compare against a value taken beforehand rather than against zero.
    QObject::connect(controller, &AppController::changed, [this] { ++notifications; });
    return *controller;
  }

  FakeHomeServices services;
  RecordingTelemetry telemetry;
  std::shared_ptr<RecordingViewUtil> view = std::make_shared<RecordingViewUtil>();
  ServiceRegistry registry;
  int notifications = 0;
};

TEST_F(HomeControllerTest, StartTakesTheStoredAccountRunsTheLoadsAndRecordsTheFirstPane) {
  services.stored = testAccount(9);
  services.fetched = testAccount(9);
  AppController& controller = start();
  ASSERT_TRUE(controller.photog());
  EXPECT_EQ(controller.photog()->id, 9);
  // The comparison covers order as well as content, so a load added to the start, or moved within
  // it, has to be entered here too.
  EXPECT_EQ(services.calls, (QStringList{QStringLiteral("fetchSystemConfig"), QStringLiteral("fetchPhotog"),
                                         QStringLiteral("fetchLatestAdvert"), QStringLiteral("checkVersion:silent")}));
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("pick_photo_enter"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("pick_photo"));
  EXPECT_EQ(controller.paneIndex(), 0);
}

TEST_F(HomeControllerTest, EveryPaneChoiceRecordsItsEnterEventExceptTheToolsPane) {
  services.stored = services.fetched = testAccount();
  AppController& controller = start();
  // Drops the enter event that the start recorded for pane 0.
  telemetry.events.clear();
  // Pairs each pane index with its module code; the event name is that code plus "_enter", so
  // index 3 must give "optimal_group_photo_enter". A null name marks the pane that records
  // nothing.
  const std::pair<int, const char*> cases[] = {
      {0, "pick_photo"}, {1, "face_cluster"}, {2, "group_photo_roster"}, {3, "optimal_group_photo"},
      {4, "portrait_retouch"}, {5, "smart_pick"}, {6, nullptr}, {7, "inpaint"}, {8, "portrait_matting"},
  };
  for (const auto& [index, name] : cases) {
    telemetry.events.clear();
    const int before = notifications;
    controller.changePaneIndex(index);
    EXPECT_EQ(controller.paneIndex(), index);
    // Checked before the null-name branch, so pane 6 must notify exactly once like the others
    // although it records no event.
    EXPECT_EQ(notifications, before + 1) << index;
    if (!name) {
      EXPECT_TRUE(telemetry.events.isEmpty()) << "pane 6 has no event";
      continue;
    }
    // Fatal on purpose: the following lines read events[0], which must not be touched when the
    // list is empty.
    ASSERT_EQ(telemetry.events.size(), 1) << index;
    EXPECT_EQ(telemetry.events[0].eventName, QString::fromLatin1(name) + QStringLiteral("_enter"));
    EXPECT_EQ(telemetry.events[0].moduleCode, QString::fromLatin1(name));
    // Pane events carry no properties at all, unlike the sign-out event, which carries its
    // trigger.
    EXPECT_FALSE(telemetry.events[0].fields.eventProps.has_value());
  }
}

TEST_F(HomeControllerTest, ChoosingTheShownPaneAgainRecordsAgain) {
  services.stored = services.fetched = testAccount();
  AppController& controller = start();
  // Pane 0 is already the shown one after the start, so a shortcut for an unchanged index would
  // lose events: 1 from the start plus 2 choices must make 3.
  controller.changePaneIndex(0);
  controller.changePaneIndex(0);
  EXPECT_EQ(telemetry.named(QStringLiteral("pick_photo_enter")).size(), 3) << "start plus two choices";
}

TEST_F(HomeControllerTest, SystemConfigurationSetsTheSwitches) {
  struct Case {
    const char* name;
    // The inpaint column is both the answer scripted into the fake and the value expected back;
    // the map does not decide it here. The other three columns follow from the map.
    HomeSystemConfig config;
    bool inpaint;
    bool invite;
    bool seedEnabled;
    bool seedPresent;
  };
  const QString goodSeed = QStringLiteral(R"({"status":1,"icon":"https://img/p.png","url":"https://seed/x"})");
  // An absent invite key leaves the switch on, and "0" turns it off. A seed value counts only when
  // it parses to a JSON object: "{oops" does not parse and "[1,2]" parses to an array, so both
  // leave no seed configuration.
  const Case cases[] = {
      {"invite off", {{QStringLiteral("invite_enable"), QStringLiteral("0")}}, false, false, false, false},
      {"invite absent", {}, true, true, false, false},
      {"invite on", {{QStringLiteral("invite_enable"), QStringLiteral("1")}}, false, true, false, false},
      {"seed valid", {{QStringLiteral("seed_enable"), goodSeed}}, false, true, true, true},
      {"seed not json", {{QStringLiteral("seed_enable"), QStringLiteral("{oops")}}, false, true, false, false},
      {"seed array", {{QStringLiteral("seed_enable"), QStringLiteral("[1,2]")}}, false, true, false, false},
      {"seed empty", {{QStringLiteral("seed_enable"), QString()}}, false, true, false, false},
  };
  for (const Case& c : cases) {
    // Fresh doubles for each row, so no switch or recorded call carries over. They are declared
    // before the controller and therefore outlive it.
    FakeHomeServices local;
    local.stored = local.fetched = testAccount();
    local.config = c.config;
    local.inpaintEnabled = c.inpaint;
    RecordingTelemetry events;
    AppController controller(nullptr, local, events, view);
    // No registry is involved here, so the start has to be called by hand. None of these fakes
    // suspends, so the results can be checked as soon as it returns.
    controller.onInit();
    EXPECT_EQ(controller.inviteEnabled(), c.invite) << c.name;
    EXPECT_EQ(controller.aiInpaintEnabled(), c.inpaint) << c.name;
    EXPECT_EQ(controller.seedEnableConfig().has_value(), c.seedPresent) << c.name;
    // The presence test comes first and short-circuits, so a missing seed configuration counts as
    // not enabled instead of being dereferenced.
    EXPECT_EQ(controller.seedEnableConfig() && controller.seedEnableConfig()->enabled(), c.seedEnabled) << c.name;
    // One load must hand the map on exactly once to each of the two consumers; this check is fatal
    // because the next line indexes the list.
    ASSERT_EQ(local.serverConfigs.size(), 1) << c.name;
    EXPECT_EQ(local.serverConfigs[0], c.config) << "the server gets the whole map";
    EXPECT_EQ(local.inpaintConfigs.size(), 1) << c.name;
  }
}

TEST_F(HomeControllerTest, AnEmptyConfigurationKeepsTheInviteSwitchButResetsTheSeedSwitch) {
  services.stored = services.fetched = testAccount();
  services.config = {{QStringLiteral("invite_enable"), QStringLiteral("0")},
                     {QStringLiteral("seed_enable"), QStringLiteral(R"({"status":1,"icon":"i","url":"u"})")}};
  AppController& controller = start();
  ASSERT_TRUE(controller.seedEnableConfig());
  services.config.clear();
  // The second load sees an empty map. The invite switch stays off, as "0" left it, although a new
  // controller with the same empty map would have it on; the seed configuration is dropped
  // instead.
  test_support::runUntilDone(controller.loadSystemConfig());
  EXPECT_FALSE(controller.inviteEnabled()) << "an absent key changes nothing";
  EXPECT_FALSE(controller.seedEnableConfig().has_value());
}

TEST_F(HomeControllerTest, AccountRefreshReplacesKeepsOrSignsOut) {
  services.stored = testAccount(1);
  Photog renamed = testAccount(1);
  renamed.nickname = QStringLiteral("新名字");
  // Only the nickname differs from the stored account, so finding the new name after the start
  // proves that the fetched account replaced the stored one.
  services.fetched = renamed;
  AppController& controller = start();
  EXPECT_EQ(controller.photog()->nickname, QStringLiteral("新名字"));

  // An empty answer stands for a failed fetch. With an account already held it changes nothing;
  // the same answer with no account held leads to sign-out in the next test.
  services.fetched.reset();
  test_support::runUntilDone(controller.loadPhotog());
  ASSERT_TRUE(controller.photog()) << "a failed refresh keeps the held account";
  EXPECT_TRUE(telemetry.named(QStringLiteral("auth_logout")).isEmpty());
}

TEST_F(HomeControllerTest, NoAccountAnywhereSignsOut) {
  services.stored.reset();
  services.fetched.reset();
  // Removes the controller in the middle of its own start and sign-out. Whatever the controller
  // runs after leaveHome must therefore not rely on its members.
  services.onLeaveHome = [this]() -> QCoro::Task<> {
    registry.remove<AppController>();
    co_return;
  };
  // The registration is still running when the hook removes the controller, so put() has to report
  // null rather than a pointer to a destroyed object.
  EXPECT_EQ(registry.put(std::make_unique<AppController>(nullptr, services, telemetry, view)), nullptr);
  EXPECT_EQ(telemetry.named(QStringLiteral("auth_logout")).size(), 1);
  EXPECT_EQ(view->loadingReleases, 1);
  EXPECT_TRUE(services.calls.contains(QStringLiteral("leaveHome")));
  EXPECT_FALSE(registry.isRegistered<AppController>());
  EXPECT_TRUE(telemetry.named(QStringLiteral("pick_photo_enter")).isEmpty()) << "a signed-out start records no pane";
}

TEST_F(HomeControllerTest, LogoutRecordsOneManualEventDropsTheAccountThenLeaves) {
  services.stored = services.fetched = testAccount();
  AppController& controller = start();
  // Forgets the start's loads, so the list checked below holds only what the sign-out asked for.
  services.calls.clear();
  test_support::runUntilDone(controller.logout());
  const auto logouts = telemetry.named(QStringLiteral("auth_logout"));
  ASSERT_EQ(logouts.size(), 1);
  EXPECT_EQ(logouts[0].moduleCode, QStringLiteral("auth"));
  ASSERT_TRUE(logouts[0].fields.eventProps);
  EXPECT_EQ(logouts[0].fields.eventProps->value(QStringLiteral("trigger")).toString(), QStringLiteral("manual"));
  // The stored account has to be removed before leaving, so that whatever runs while leaving
  // already finds no account.
  EXPECT_EQ(services.calls, (QStringList{QStringLiteral("removeStoredPhotog"), QStringLiteral("leaveHome")}));
  EXPECT_FALSE(services.stored.has_value());
}

TEST_F(HomeControllerTest, LogoutReleasesEveryLoadingHoldThroughItsViewBeforeLeaving) {
  services.stored = services.fetched = testAccount();
  AppController& controller = start();
  EXPECT_EQ(view->loadingReleases, 0) << "starting keeps the overlay";
  // -1 can't be a real count, so a hook that never ran shows up differently from one that ran
  // before any release.
  int releasesWhenLeaving = -1;
  // The hook holds a reference to a local variable, so it must run only while this test body is
  // active; runUntilDone below ensures that.
  services.onLeaveHome = [this, &releasesWhenLeaving]() -> QCoro::Task<> {
    releasesWhenLeaving = view->loadingReleases;
    co_return;
  };
  test_support::runUntilDone(controller.logout());
  EXPECT_EQ(view->loadingReleases, 1);
  // The total alone would also be 1 if the release came after leaving; the value captured inside
  // the hook settles the order.
  EXPECT_EQ(releasesWhenLeaving, 1) << "released before the home frame and this controller go";
}

TEST_F(HomeControllerTest, AdvertAndSeedFloatNotify) {
  services.stored = services.fetched = testAccount();
  services.advert = Advertisement{QStringLiteral("春季"), QStringLiteral("https://img/a.png"), QStringLiteral("https://x")};
  AppController& controller = start();
  ASSERT_TRUE(controller.advertisement());
  EXPECT_EQ(controller.advertisement()->title, QStringLiteral("春季"));
  const int before = notifications;
  controller.collapseSeedFloat();
  EXPECT_TRUE(controller.seedFloatCollapsed());
  controller.expandSeedFloat();
  EXPECT_FALSE(controller.seedFloatCollapsed());
  // Collapsing and expanding notify once each, hence two more than before.
  EXPECT_EQ(notifications, before + 2);
}

TEST_F(HomeControllerTest, ALateAnswerAfterSignOutTouchesNothing) {
  services.stored = testAccount();
  services.fetched = testAccount();
  // Has to be set before the start, because the fetch looks at the gate when it is called. The
  // start then returns with the account request still waiting.
  services.photogGate = std::make_shared<SharedCompletion>();
  start();
  // The true result shows that the controller was still registered, so the removal really happens
  // while the request is pending.
  ASSERT_TRUE(registry.remove<AppController>());
  // The account answer arrives after the controller has gone.
  services.photogGate->complete();
  // Gives any resumption that was queued a chance to run before the check; otherwise the test
  // could pass without the late answer being handled.
  drainEvents();
  EXPECT_TRUE(telemetry.named(QStringLiteral("auth_logout")).isEmpty());
}

}  // namespace
