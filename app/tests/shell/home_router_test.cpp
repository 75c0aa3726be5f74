// The router over the root view, the app's redirect, the controller registry and the way back to login.
#include <QLabel>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "controller/app_controller.h"
#include "home_fixture.h"
#include "recording_telemetry.h"
#include "routes/app_router.h"
#include "routes/app_routes.h"
#include "routes/home_sign_out.h"
#include "routes/router_startup_navigator.h"
#include "routes/service_registry.h"
#include "run_until_done.h"
#include "widgets_shared/recording_view_util.h"

namespace {

// Checks navigation between splash, home and login, the registry that owns controllers, and the
// sign-out that joins the two. The fixture installs the app's routes with page factories that
// count their builds and name their pages, so tests can tell which page is shown and which was
// never built. The redirect reads signedIn, which tests flip between navigations to act as signing
// in or out. Registry tests use small controllers that log or act in onInit() and onClose(). The
// last test runs leaveHomeForLogin() and checks the order of its steps.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto page = [this](const char* name) {
      // name is copied into the factory, which runs long after page() has returned. It points to a
      // string literal, so it stays valid.
      return [this, name] {
        // operator[] inserts 0 for a name not seen before, so the first build counts as 1.
        ++built[QString::fromLatin1(name)];
        auto label = std::make_unique<QLabel>(QString::fromLatin1(name));
        label->setObjectName(QString::fromLatin1(name));
        // Converts to the base pointer explicitly, so the lambda's deduced return type is
        // unique_ptr<QWidget>.
        return std::unique_ptr<QWidget>(std::move(label));
      };
    };
    // The last entry reads the member at call time rather than a copy, so a later change of
    // signedIn affects the next navigation.
    ASSERT_TRUE(installAppRoutes(router, {page("splash"), page("home"), page("login"), [this] { return signedIn; }}));
  }

  // Gives an empty string while the router has no page.
  QString shownName() const { return router.currentPage() ? router.currentPage()->objectName() : QString(); }

  // Declared before the router, which refers to it.
  QStackedWidget root;
  AppRouter router{root};
  bool signedIn = false;
  QMap<QString, int> built;
};

TEST(AppRedirect, SendsEveryTargetButTheSplashToLoginWithoutAccount) {
  struct Case {
    const char* path;
    bool signedIn;
    // nullopt lets the target stand. Signed out, "/login" is answered with itself, so the router
    // has to accept a redirect to the same path without looping.
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"/splash", false, std::nullopt},       {"/splash", true, std::nullopt},
      {"/", false, QStringLiteral("/login")}, {"/", true, std::nullopt},
      {"/login", false, QStringLiteral("/login")}, {"/login", true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(appRedirect(QString::fromLatin1(c.path), c.signedIn), c.expected) << c.path << " " << c.signedIn;
}

TEST(AppRedirect, StartsOnTheSplashWhenThePlatformStartsAtTheRoot) {
  // Only the root is replaced by the splash here; the other start path passes through unchanged.
  EXPECT_EQ(appInitialLocation(QStringLiteral("/")), QStringLiteral("/splash"));
  EXPECT_EQ(appInitialLocation(QStringLiteral("/login")), QStringLiteral("/login"));
}

TEST_F(RouterTest, HomeWithoutAccountEndsOnLogin) {
  ASSERT_TRUE(router.goNamed(QStringLiteral("app")));
  EXPECT_EQ(router.location(), QStringLiteral("/login"));
  EXPECT_EQ(shownName(), QStringLiteral("login"));
  // value() returns 0 for a missing key without inserting it.
  EXPECT_EQ(built.value(QStringLiteral("home")), 0) << "the redirect must not build the home frame";
}

TEST_F(RouterTest, SplashIsNeverRedirectedAndHomeOpensWhenSignedIn) {
  // signedIn is still false here, so the splash opens without an account.
  ASSERT_TRUE(router.go(QStringLiteral("/splash")));
  EXPECT_EQ(router.location(), QStringLiteral("/splash"));
  signedIn = true;
  ASSERT_TRUE(router.goNamed(QStringLiteral("app")));
  EXPECT_EQ(router.location(), QStringLiteral("/"));
  EXPECT_EQ(root.currentWidget(), router.currentPage());
  EXPECT_FALSE(router.canPop()) << "go replaces every page";
}

TEST_F(RouterTest, GoDropsOldPagesAndAnnouncesTheNewLocation) {
  QStringList seen;
  QObject::connect(&router, &AppRouter::locationChanged, [&seen](const QString& location) { seen << location; });
  ASSERT_TRUE(router.go(QStringLiteral("/splash")));
  QPointer<QWidget> splash = router.currentPage();
  ASSERT_TRUE(router.goNamed(QStringLiteral("login")));
  // The old page may be deleted through the event queue, so the events run before the pointer is
  // tested.
  drainEvents();
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(root.count(), 1);
  // One announcement for each navigation, carrying the final location.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("/splash"), QStringLiteral("/login")}));
}

TEST_F(RouterTest, PushedPagesPopBackToTheRoute) {
  signedIn = true;
  ASSERT_TRUE(router.goNamed(QStringLiteral("app")));
  // Kept to show that pop() brings back the same widget and does not build a second home.
  QWidget* home = router.currentPage();
  router.pushPage(std::make_unique<QLabel>(QStringLiteral("detail")), QStringLiteral("/detail"));
  EXPECT_TRUE(router.canPop());
  EXPECT_EQ(router.location(), QStringLiteral("/detail"));
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.currentPage(), home);
  EXPECT_EQ(root.currentWidget(), home);
  // Popping the only page is refused, so the root view is not left empty.
  EXPECT_FALSE(router.pop()) << "the last page stays";
}

TEST_F(RouterTest, ReplaceSwapsOnlyTheTopPage) {
  signedIn = true;
  ASSERT_TRUE(router.goNamed(QStringLiteral("app")));
  router.pushPage(std::make_unique<QLabel>(), QStringLiteral("/detail"));
  // The stack goes from home and detail to home and login. The pop that follows therefore lands on
  // "/" and not on "/detail".
  ASSERT_TRUE(router.replaceNamed(QStringLiteral("login")));
  EXPECT_EQ(router.location(), QStringLiteral("/login"));
  ASSERT_TRUE(router.pop());
  EXPECT_EQ(router.location(), QStringLiteral("/"));
}

TEST_F(RouterTest, UnknownNamesAndDuplicateRoutesAreErrors) {
  EXPECT_FALSE(router.goNamed(QStringLiteral("nowhere")));
  // The name is new but the path is taken, and that alone is enough for refusal. The error names
  // the path.
  const auto duplicate = router.addRoute({QStringLiteral("/login"), QStringLiteral("other"), [] {
                                            return std::make_unique<QWidget>();
                                          }});
  ASSERT_FALSE(duplicate);
  EXPECT_TRUE(duplicate.error().contains(QStringLiteral("/login")));
  // Path and name are both free here, so it is the empty page builder that is refused.
  EXPECT_FALSE(router.addRoute({QStringLiteral("/x"), QStringLiteral("x"), {}}));
  // No navigation in this test succeeded, so the location is still empty.
  EXPECT_TRUE(router.location().isEmpty()) << "a failed navigation changes nothing";
}

TEST_F(RouterTest, AdoptedSplashIsDroppedByTheFirstNavigation) {
  auto* splash = new QLabel(QStringLiteral("launcher splash"));
  // The stacked widget becomes the label's parent and owner, which is why a raw pointer is used.
  root.addWidget(splash);
  QPointer<QWidget> watch = splash;
  // Takes over a page already in the root view, without calling a route's factory.
  router.adoptPage(splash, QStringLiteral("/splash"));
  EXPECT_EQ(router.location(), QStringLiteral("/splash"));
  RouterStartupNavigator navigator(router);
  // Asks for home, and the redirect turns that into login because signedIn is false.
  navigator.showHome();
  drainEvents();
  EXPECT_EQ(router.location(), QStringLiteral("/login")) << "no stored account";
  EXPECT_TRUE(watch.isNull());
}

// Logs its life cycle under its name. It keeps a reference to the log, so the log must outlive it;
// the tests declare the log before the registry for that reason.
struct ProbeController : RegisteredController {
  ProbeController(QStringList& log, QString name) : log(log), name(std::move(name)) {}
  void onInit() override { log << name + QStringLiteral(":init"); }
  void onClose() override { log << name + QStringLiteral(":close"); }
  QStringList& log;
  QString name;
};

TEST(ServiceRegistry, KeepsTheFirstInstanceAndRunsInitOnce) {
  QStringList log;
  ServiceRegistry registry;
  int changes = 0;
  QObject::connect(&registry, &ServiceRegistry::registrationsChanged, [&changes] { ++changes; });
  ProbeController* first = registry.put(std::make_unique<ProbeController>(log, QStringLiteral("a")));
  // A second put() of the same type returns the existing instance. The new one is dropped without
  // onInit(), so "b:init" never appears, and no second change is signalled.
  ProbeController* second = registry.put(std::make_unique<ProbeController>(log, QStringLiteral("b")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->name, QStringLiteral("a"));
  EXPECT_EQ(log, QStringList{QStringLiteral("a:init")});
  EXPECT_EQ(changes, 1);
}

TEST(ServiceRegistry, TagsKeepProjectControllersApartAndRemovalCloses) {
  QStringList log;
  ServiceRegistry registry;
  const QString tag = controllerTag(7);
  EXPECT_EQ(tag, QStringLiteral("id-7"));
  registry.put(std::make_unique<ProbeController>(log, QStringLiteral("plain")));
  registry.put(std::make_unique<ProbeController>(log, QStringLiteral("id-7")), tag);
  // The type alone and the type with a tag are separate keys, so both probes are registered side
  // by side.
  EXPECT_NE(registry.find<ProbeController>(), registry.find<ProbeController>(tag));
  EXPECT_EQ(registry.find<ProbeController>(controllerTag(8)), nullptr);
  EXPECT_TRUE(registry.remove<ProbeController>(tag));
  // The second removal finds nothing and reports false.
  EXPECT_FALSE(registry.remove<ProbeController>(tag));
  EXPECT_EQ(registry.find<ProbeController>(tag), nullptr);
  EXPECT_TRUE(registry.isRegistered<ProbeController>());
  // The untagged probe has no close entry, so removing by tag left it running.
  EXPECT_EQ(log, (QStringList{QStringLiteral("plain:init"), QStringLiteral("id-7:init"), QStringLiteral("id-7:close")}));
}

TEST(ServiceRegistry, AControllerThatLeavesDuringInitIsNotReturned) {
  ServiceRegistry registry;
  struct Leaver : RegisteredController {
    ServiceRegistry* registry = nullptr;
    // The removal happens while put() is still running onInit(). put() must notice this and return
    // null, since the caller would otherwise hold a pointer to a controller that has left.
    void onInit() override { registry->remove<Leaver>(); }
  };
  auto leaver = std::make_unique<Leaver>();
  // Set before put(), because onInit() already uses it.
  leaver->registry = &registry;
  EXPECT_EQ(registry.put(std::move(leaver)), nullptr);
  EXPECT_FALSE(registry.isRegistered<Leaver>());
}

TEST(ServiceRegistry, AControllerIsOutOfTheRegistryWhenItsCloseRuns) {
  ServiceRegistry registry;
  struct Watcher : RegisteredController {
    ServiceRegistry* registry = nullptr;
    bool* foundDuringClose = nullptr;
    void onClose() override { *foundDuringClose = registry->find<Watcher>() != nullptr; }
  };
  // Starts as true so that the final false proves onClose() ran. If it were never called, the
  // value would stay true and the test would fail.
  bool foundDuringClose = true;
  auto watcher = std::make_unique<Watcher>();
  watcher->registry = &registry;
  watcher->foundDuringClose = &foundDuringClose;
  registry.put(std::move(watcher));
  registry.remove<Watcher>();
  EXPECT_FALSE(foundDuringClose);
}

TEST_F(RouterTest, LeavingHomeEndsAloneOnLoginWithoutTheController) {
  signedIn = true;
  ASSERT_TRUE(router.goNamed(QStringLiteral("app")));
  router.pushPage(std::make_unique<QLabel>(), QStringLiteral("/detail"));
  ServiceRegistry registry;
  FakeHomeServices services;
  RecordingTelemetry telemetry;
  registry.put(std::make_unique<AppController>(nullptr, services, telemetry, std::make_shared<RecordingViewUtil>()));
  QStringList order;
  // Connected after put(), so the registration itself is not logged and "removed" stands for the
  // controller leaving.
  QObject::connect(&registry, &ServiceRegistry::registrationsChanged, [&order] { order << QStringLiteral("removed"); });
  signedIn = false;
  // The callback stands in for waiting until login has been drawn. The order checked below shows
  // that it finishes before the controller is removed, so the home page does not lose its
  // controller while it is still on screen.
  test_support::runUntilDone(leaveHomeForLogin(&router, registry, [&order]() -> QCoro::Task<> {
    order << QStringLiteral("login frame");
    // co_return makes the lambda a coroutine, although it has nothing to wait for.
    co_return;
  }));
  EXPECT_EQ(order, (QStringList{QStringLiteral("login frame"), QStringLiteral("removed")}));
  EXPECT_FALSE(registry.isRegistered<AppController>());
  EXPECT_EQ(router.location(), QStringLiteral("/login"));
  // Both the detail page and home are gone, so there is no way back past login.
  EXPECT_FALSE(router.canPop());
}

}  // namespace
