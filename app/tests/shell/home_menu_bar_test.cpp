// The application menu bar: what it holds before and after sign-in, its pane shortcuts, the tool items and
// the host commands.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "controller/app_controller.h"
#include "home_fixture.h"
#include "page/home/app_menu_bar.h"
#include "recording_telemetry.h"
#include "routes/app_router.h"
#include "routes/service_registry.h"
#include "utils/method_channel.h"
#include "widgets_shared/recording_view_util.h"

namespace {

// Drives the menu bar without a real host: its actions are found by label or shortcut and
// triggered, and what they cause is read back from recorders. SetUp builds the bar signed out,
// over a router that already holds one page. signIn() puts an AppController into the registry the
// bar was given, after which the feature and account menus exist. Host calls, about dialogs and
// help documents land in hostCalls, about and docs, and events in telemetry. A test that changes
// the services' config does so before signIn(), because the controller starts there.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.stored = services.fetched = testAccount();
    router.pushPage(std::make_unique<QWidget>(), QStringLiteral("/login"));
    // Each host method is answered with success and logged by name, while its arguments are
    // dropped.
    channels.setHandler(QString::fromLatin1(host_channels::kAppMenu), [this](const QString& method, const QVariant&) {
      hostCalls << method;
      return MethodReply::success();
    });
    // The callbacks no test reads stay empty. The empty tools matter: the tool items then have
    // nothing to open, which the telemetry test relies on.
    bar = std::make_unique<AppMenuBar>(AppMenuBarDeps{
        .registry = &registry,
        .router = &router,
        .telemetry = &telemetry,
        .channels = &channels,
        .window = {},
        .dialogs = {.showAbout = [this](QWidget* context) { about << context; },
                    .showInvite = {},
                    .showSettings = {},
                    .openHelpDoc = [this](QWidget*, const QString& id) { docs << id; },
                    .openOfficialSite = {}},
        .tools = {},
    });
  }

  // The titles come in bar order, so comparing the list checks order as well as presence.
  QStringList menuTitles() const {
    QStringList titles;
    for (QAction* action : bar->actions()) titles << action->text();
    return titles;
  }

  AppController& signIn() {
    // put() runs onInit() before it returns, and gives null if the controller removed itself
    // meanwhile.
    AppController* controller = registry.put(
        std::make_unique<AppController>(nullptr, services, telemetry, std::make_shared<RecordingViewUtil>()));
    // Runs what sign-in left in the event queue, so that callers see the menus in their settled
    // state.
    drainEvents();
    // ASSERT_* cannot be used here, since it returns without a value. GoogleTest reports the
    // exception as a failure of the running test.
    if (!controller) throw std::runtime_error("the controller signed out while starting");
    return *controller;
  }

  // Searches depth first through the submenus and returns the first match in menu order, or null
  // if no action has the shortcut.
  QAction* actionWithShortcut(const QString& keys) const {
    // The lambda receives itself as self because it cannot name itself in its own initialiser. The
    // written return type is needed since both QAction* and nullptr are returned.
    const auto search = [&keys](const auto& self, const QList<QAction*>& actions) -> QAction* {
      for (QAction* action : actions) {
        if (action->shortcut() == QKeySequence(keys)) return action;
        if (action->menu())
          if (QAction* found = self(self, action->menu()->actions())) return found;
      }
      return nullptr;
    };
    return search(search, bar->actions());
  }

  // Declared before the registry, so the services and telemetry outlive a controller that is still
  // registered when the test ends.
  FakeHomeServices services;
  RecordingTelemetry telemetry;
  ServiceRegistry registry;
  QStackedWidget root;
  AppRouter router{root};
  MethodChannels channels;
  QStringList hostCalls;
  QList<QWidget*> about;
  QStringList docs;
  // Declared last and so destroyed first, while the router, registry and channels it points to
  // still exist.
  std::unique_ptr<AppMenuBar> bar;
};

TEST_F(MenuBarTest, BeforeSignInOnlyTheApplicationWindowAndHelpMenus) {
  EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("墨岚册-DErez"), QStringLiteral("窗口"), QStringLiteral("帮助")}));
  EXPECT_NE(bar->findAction(QStringLiteral("关于DErez…")), nullptr);
  // Null means the item is absent altogether, not merely disabled.
  EXPECT_EQ(bar->findAction(QStringLiteral("邀请码…")), nullptr);
  EXPECT_EQ(bar->findAction(QStringLiteral("检查更新…")), nullptr);
  EXPECT_NE(bar->findAction(QStringLiteral("退出DErez")), nullptr);
}

TEST_F(MenuBarTest, SignInAddsFeatureAndAccountMenusAndSignOutRemovesThem) {
  signIn();
  EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("墨岚册-DErez"), QStringLiteral("功能"), QStringLiteral("账户"),
                                       QStringLiteral("窗口"), QStringLiteral("帮助")}));
  EXPECT_NE(bar->findAction(QStringLiteral("邀请码…")), nullptr);
  EXPECT_NE(bar->findAction(QStringLiteral("检查更新…")), nullptr);
  registry.remove<AppController>();
  drainEvents();
  EXPECT_EQ(menuTitles().size(), 3);
}

TEST_F(MenuBarTest, InviteItemFollowsTheSwitch) {
  // Set before signIn(). The previous test finds the item with the config untouched, so it is this
  // "0" that removes it.
  services.config = {{QStringLiteral("invite_enable"), QStringLiteral("0")}};
  signIn();
  EXPECT_EQ(bar->findAction(QStringLiteral("邀请码…")), nullptr);
}

TEST_F(MenuBarTest, PaneShortcutsAreTheIndexPlusOne) {
  AppController& controller = signIn();
  for (int index = 0; index < 9; ++index) {
    // Pane 0 answers to Ctrl+1 and pane 8 to Ctrl+9. Pane 6, for example, must be the item on
    // Ctrl+7.
    const QString keys = QStringLiteral("Ctrl+%1").arg(index + 1);
    QAction* action = actionWithShortcut(keys);
    ASSERT_NE(action, nullptr) << keys.toStdString();
    action->trigger();
    EXPECT_EQ(controller.paneIndex(), index) << keys.toStdString();
  }
  EXPECT_EQ(actionWithShortcut(QStringLiteral("Ctrl+7"))->text(), QStringLiteral("其他工具"));
  EXPECT_EQ(actionWithShortcut(QStringLiteral("Ctrl+8"))->text(), QStringLiteral("穿帮修复"));
  EXPECT_EQ(actionWithShortcut(QStringLiteral("Ctrl+9"))->text(), QStringLiteral("人像抠图"));
}

TEST_F(MenuBarTest, ShortcutKeysReachTheBarInTheWindow) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout makes the bar a child of the window, although the fixture's unique_ptr still owns
  // it.
  layout->setMenuBar(bar.get());
  window.show();
  // Qt matches window shortcuts only in the active window. The assertion below separates a failed
  // activation from a broken shortcut.
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.isActiveWindow());
  AppController& controller = signIn();
  // Ctrl+1 comes last so that it has to leave pane 8. Pressed first, it could pass without doing
  // anything, because pane 0 is where the controller starts.
  const std::pair<Qt::Key, int> cases[] = {{Qt::Key_7, 6}, {Qt::Key_8, 7}, {Qt::Key_9, 8}, {Qt::Key_1, 0}};
  for (const auto& [key, pane] : cases) {
    QTest::keyClick(&window, key, Qt::ControlModifier);
    EXPECT_EQ(controller.paneIndex(), pane);
  }
  layout->setMenuBar(nullptr);
  // Takes the bar back from the window, which would otherwise delete it as a child before the
  // fixture deletes it again.
  bar->setParent(nullptr);
}

TEST_F(MenuBarTest, ToolItemsRecordTheirEventsEvenWhenNothingOpens) {
  signIn();
  // Drops whatever sign-in recorded, so the list below holds the three tool events alone.
  telemetry.events.clear();
  bar->findAction(QStringLiteral("闭眼检测…"))->trigger();
  bar->findAction(QStringLiteral("人脸超清…"))->trigger();
  bar->findAction(QStringLiteral("图像超分…"))->trigger();
  QStringList names;
  for (const auto& event : telemetry.events) names << event.eventName;
  EXPECT_EQ(names, (QStringList{QStringLiteral("eye_detection_enter"), QStringLiteral("face_restoration_enter"),
                                QStringLiteral("super_resolution_enter")}));
}

TEST_F(MenuBarTest, HostCommandsGoOverTheMenuChannel) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"最小化", "minimizeWindow"}, {u"缩放", "zoomWindow"}, {u"全部置于前台", "bringAllToFront"},
  };
  for (const auto& [label, method] : cases) {
    // Cleared for each label, so the comparison proves exactly one call per trigger.
    hostCalls.clear();
    QAction* action = bar->findAction(QString::fromUtf16(label));
    ASSERT_NE(action, nullptr) << method;
    action->trigger();
    EXPECT_EQ(hostCalls, QStringList{QString::fromLatin1(method)});
  }
  // The application menu has no macOS hiding commands here.
  for (const char16_t* macOnly : {u"隐藏DErez", u"隐藏其他", u"显示全部"})
    EXPECT_EQ(bar->findAction(QString::fromUtf16(macOnly)), nullptr) << QString::fromUtf16(macOnly).toStdString();
  EXPECT_EQ(bar->findAction(QStringLiteral("最小化"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
  EXPECT_EQ(bar->findAction(QStringLiteral("退出DErez"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
}

TEST_F(MenuBarTest, ContextActionsRunOnlyWithAPageAndHelpDocsCarryTheirIds) {
  bar->findAction(QStringLiteral("关于DErez…"))->trigger();
  // Stops the test before about[0] is read from an empty list.
  ASSERT_EQ(about.size(), 1);
  EXPECT_EQ(about[0], router.currentPage());
  const std::pair<const char16_t*, const char*> docsCases[] = {
      {u"选片交付", "0005"}, {u"人脸分片", "0003"}, {u"合影名单", "0007"}, {u"最佳合照", "0006"},
      {u"穿帮修复", "0004"}, {u"用户协议", "0001"}, {u"隐私政策", "0002"},
  };
  for (const auto& [label, id] : docsCases) {
    docs.clear();
    bar->findAction(QString::fromUtf16(label))->trigger();
    EXPECT_EQ(docs, QStringList{QString::fromLatin1(id)});
  }
  // A router with no page gives the dialog no context to open on.
  QStackedWidget emptyRoot;
  AppRouter empty(emptyRoot);
  AppMenuBar lonely({.registry = &registry, .router = &empty, .telemetry = &telemetry, .channels = nullptr,
                     .window = {}, .dialogs = {.showAbout = [this](QWidget* context) { about << context; },
                                               .showInvite = {}, .showSettings = {}, .openHelpDoc = {},
                                               .openOfficialSite = {}},
                     .tools = {}});
  lonely.findAction(QStringLiteral("关于DErez…"))->trigger();
  // Both bars append to the same list, so the count stays at the 1 left by the first trigger.
  EXPECT_EQ(about.size(), 1) << "no page, no dialog";
}

}  // namespace
