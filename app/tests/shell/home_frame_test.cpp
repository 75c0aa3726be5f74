// The home frame inside a real window: window preparation, the controller it registers, the GPU tip, the
// title bar's seed views and advert, and signing out from the user menu back to the login route, giving back
// the loading overlay.
#include <QAbstractButton>
#include <QLabel>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QVariantAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "controller/app_controller.h"
#include "controller/main_controller.h"
#include "home_fixture.h"
#include "manual_clock.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/teaching_tip.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/window/main_window_control.h"
#include "page/component/window/my_move_window.h"
#include "page/component/window/title_bar.h"
#include "page/home/app_home_frame.h"
#include "page/home/title_bar/home_avatar.h"
#include "page/home/title_bar/seed_float_button.h"
#include "page/home/title_bar/title_bar_ad_banner.h"
#include "recording_telemetry.h"
#include "routes/app_router.h"
#include "routes/app_routes.h"
#include "routes/home_sign_out.h"
#include "routes/service_registry.h"
#include "run_until_done.h"
#include "utils/app_key_value_store.h"
#include "utils/app_overlay_context.h"

namespace {

// Puts the home frame into a shown window behind a real router, with splash, app and login routes.
// A test changes fixture fields, then calls openHome(), which navigates to the app route and waits
// for the window preparation; the frame registers its controller in the fixture's registry. The
// frame's dependencies are lambdas over the fixture's fields, so values must be set before the
// frame asks for them. Signing out goes through the real leaveHomeForLogin. The pages are deleted
// in TearDown, since they refer to the fixture's members.
class HomeFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an account stored and fetched, the controller does not sign out at once and the frame
    // stays on the app route.
    services.stored = services.fetched = testAccount();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&root);
    window.resize(1280, 720);
    window.show();
    // The fake's leave step performs the real navigation to login; the callback merely notes the
    // window's size, so the length of loginFrames tells how often it ran.
    services.onLeaveHome = [this]() -> QCoro::Task<> {
      co_await leaveHomeForLogin(&router, registry, [this]() -> QCoro::Task<> {
        loginFrames << window.size();
        co_return;
      });
    };
    // The last function tells the router whether an account is stored. It reads the fake at call
    // time, so removing the account during sign-out is visible to the router. A failure here is
    // fatal and skips the test body.
    ASSERT_TRUE(installAppRoutes(router, {[] { return std::make_unique<QLabel>(QStringLiteral("splash")); },
                                          [this] { return std::unique_ptr<QWidget>(makeFrame().release()); },
                                          [] { return std::make_unique<QLabel>(QStringLiteral("login")); },
                                          [this] { return services.stored.has_value(); }}));
  }

  // The frames reach back into this fixture when they go: delete them while it is whole.
  void TearDown() override {
    // The holds sit behind static functions rather than in this fixture, so a test that stopped
    // early would pass its holds on to the next one.
    ViewUtilLoading::releaseAll();  // what a failed check left
    drainEvents();
    while (root.count() > 0) delete root.widget(0);
  }

  std::unique_ptr<AppHomeFrame> makeFrame() {
    // Most fields here are read when the frame calls back, not when it is built. With withWindow
    // false the frame gets no window control. takeNotice swaps the notice for an empty one, so it
    // can be delivered only once.
    return std::make_unique<AppHomeFrame>(AppHomeFrameDeps{
        .registry = &registry,
        .services = &services,
        .clock = clock,
        .chrome = {.window = withWindow ? &control : nullptr, .mainController = &mainController, .popRoute = {}},
        .title = {.telemetry = &telemetry, .urls = &urls, .clock = clock.get(), .dialogs = {}, .images = {},
                  .showRemotePickDialog = {}},
        .tools = {},
        .panes = {},
        .gpuPrefForLoad = [this] { return gpuOn; },
        .gpuAdapterPresent = [this] { return gpuAdapter; },
        .setSignOutHandler = [this](std::function<void()> handler) { signOut = std::move(handler); },
        .savedWindowFrame = [this] { return savedFrame; },
        .takeNotice = [this] { return std::exchange(notice, std::nullopt); },
    });
  }

  // The visible info bars of the window: severity and words.
  QList<std::pair<InfoBarSeverity, QString>> shownInfoBars() const {
    QList<std::pair<InfoBarSeverity, QString>> bars;
    // Searches the whole window, not just the frame, because a bar's parent is not assumed here;
    // hidden bars are left out.
    for (const InfoBar* bar : window.findChildren<InfoBar*>()) {
      if (bar->isVisible()) bars.append({bar->severity(), bar->content()});
    }
    return bars;
  }

  AppHomeFrame* openHome() {
    // A non-fatal check, since the function returns a value. When the current page is not a home
    // frame the result is null, so callers check it before use.
    EXPECT_TRUE(router.goNamed(QStringLiteral("app")));
    auto* frame = qobject_cast<AppHomeFrame*>(router.currentPage());
    // Navigation alone is not enough: the window is prepared asynchronously, and tests rely on the
    // ready window and the registered controller afterwards.
    if (frame) test_support::runUntilDone(frame->windowPrepared());
    return frame;
  }

  // Looks the controller up on each call, because signing out or removing it from the registry
  // would leave a kept pointer dangling.
  AppController* controller() const { return registry.find<AppController>(); }

  QWidget window;
  // The layout makes this a child of the window although both are members. Declared later, it is
  // destroyed first and detaches itself; in the opposite order the window would try to delete a
  // member.
  QStackedWidget root;
  MainWindowControl control{&window};
  MainController mainController;
  ServiceRegistry registry;
  AppRouter router{root};
  FakeHomeServices services;
  RecordingTelemetry telemetry;
  RecordingUrlLauncher urls;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // The defaults, acceleration on with an adapter present, keep the GPU tip away from tests that
  // are not about it.
  bool gpuOn = true;
  bool gpuAdapter = true;
  bool withWindow = true;
  std::function<void()> signOut;
  // Empty means that no earlier placement is known, and the window then opens maximised.
  std::optional<MainWindowFrame> savedFrame;
  std::optional<QString> notice;
  QList<QSize> loginFrames;
};

TEST_F(HomeFrameTest, PreparesTheWindowThenRegistersTheControllerAndShowsTheContent) {
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowReady());
  // No placement was saved in this test, so maximised is the default being checked.
  EXPECT_TRUE(window.isMaximized());
  EXPECT_EQ(window.minimumSize(), AppHomeFrame::kHomeMinimum);
  EXPECT_TRUE(control.isResizable());
  EXPECT_TRUE(control.isMaximizable());
  EXPECT_TRUE(control.isMovable());
  ASSERT_NE(controller(), nullptr);
  // The controller's context and the app-wide overlay context must both be this frame, not the
  // window or the router's stack.
  EXPECT_EQ(controller()->context(), frame);
  EXPECT_EQ(appOverlayContext(), frame);
  EXPECT_EQ(telemetry.named(QStringLiteral("pick_photo_enter")).size(), 1);
  ASSERT_NE(frame->navPane(), nullptr);
  ASSERT_NE(frame->titleBar(), nullptr);
  EXPECT_TRUE(signOut) << "the cloud client's sign-out reaches this frame";
}

// The credential store refused the sign-in's token after the sign-in page had shown: the home frame says that
// the sign-in lasts this run only.
TEST_F(HomeFrameTest, ANoticeGivenAtSignInShowsOnTheFrameOnce) {
  notice = QStringLiteral("系统凭据存储不可用，登录状态仅在本次运行期间保留");
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  drainEvents();
  const QList<std::pair<InfoBarSeverity, QString>> expected{
      {InfoBarSeverity::Warning, QStringLiteral("系统凭据存储不可用，登录状态仅在本次运行期间保留")}};
  EXPECT_EQ(shownInfoBars(), expected);
  // The frame and the bars are compared in global coordinates, because their parents may differ
  // and local positions would not match up.
  const QRect onScreen(frame->mapToGlobal(QPoint()), frame->size());
  for (const InfoBar* bar : window.findChildren<InfoBar*>()) {
    EXPECT_TRUE(onScreen.contains(QRect(bar->mapToGlobal(QPoint()), bar->size())));
  }
  // The frame took the notice when it showed it, so a frame built later would find none.
  EXPECT_FALSE(notice.has_value());
}

TEST_F(HomeFrameTest, DrawsTheDarkTitleBarOverTheRailAndWritesAScreenshot) {
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  drainEvents();
  const QImage shot = window.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The picture is for people to look at; whether saving worked is not checked, so an unwritable
  // temporary folder does not fail the test.
  shot.save(QDir::temp().filePath(QStringLiteral("vexilo_home_frame.png")));
  // The drag strip in the middle of the title bar shows the bar's own background.
  const QPoint strip = frame->titleBar()->moveArea()->mapTo(&window, frame->titleBar()->moveArea()->rect().center());
  // The point is in logical pixels and the image in device pixels, so it is scaled: at a ratio of
  // 2, (100, 20) becomes (200, 40).
  EXPECT_EQ(shot.pixelColor(strip * shot.devicePixelRatio()).rgb(), QColor::fromRgba(TitleBar::kBackground).rgb());
  EXPECT_LE(frame->titleBar()->geometry().bottom(), frame->navPane()->geometry().top());
}

// Left unmaximised at a place and size, the window opens there again; left maximised, maximised.
TEST_F(HomeFrameTest, TheWindowOpensAsTheUserLeftIt) {
  // The second value says whether the window was left maximised; with false the saved rectangle is
  // used.
  savedFrame = MainWindowFrame{QRect(40, 60, 1500, 800), false};
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowReady());
  EXPECT_FALSE(window.isMaximized());
  // The test screen is smaller than the home minimum: the window keeps that minimum, brought on screen.
  EXPECT_EQ(window.minimumSize(), AppHomeFrame::kHomeMinimum);
  // The saved width of 1500 does not survive on this screen: the window ends at exactly the
  // minimum width. The height is checked only from below.
  EXPECT_EQ(window.width(), AppHomeFrame::kHomeMinimum.width());
  EXPECT_GE(window.height(), AppHomeFrame::kHomeMinimum.height());
  EXPECT_TRUE(control.isMaximizable());
}

TEST_F(HomeFrameTest, AWindowLeftMaximisedOpensMaximised) {
  // Same rectangle as in the test before, so the flag alone makes the difference.
  savedFrame = MainWindowFrame{QRect(40, 60, 1500, 800), true};
  ASSERT_NE(openHome(), nullptr);
  EXPECT_TRUE(window.isMaximized());
}

// Needs no window or router, only a store in a temporary folder, so it does not use the fixture.
TEST(MainWindowFrameMemory, TheFrameSurvivesARestartAndNonsenseIsIgnored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::unique_ptr<AppKeyValueStore> store = test_support::runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
  EXPECT_EQ(readMainWindowFrame(*store), std::nullopt);
  // The negative x is deliberate: a window may start left of the main screen's origin, and that
  // position must come back unchanged.
  const MainWindowFrame left{QRect(-20, 30, 1600, 900), true};
  writeMainWindowFrame(*store, left);
  // Writing is finished and the first store is closed before the folder is opened again, so the
  // second read comes from disk and not from the first store's memory.
  test_support::runUntilDone(store->flush());
  store.reset();
  std::unique_ptr<AppKeyValueStore> again = test_support::runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
  EXPECT_EQ(readMainWindowFrame(*again), left);
  // A width of 0 can't be a usable window, and the position is missing as well; the reader must
  // answer with nothing rather than with a broken frame.
  again->write(QLatin1String(kMainWindowFrameKey), QJsonObject{{QStringLiteral("width"), 0}, {QStringLiteral("height"), 5}});
  EXPECT_EQ(readMainWindowFrame(*again), std::nullopt);
}

TEST_F(HomeFrameTest, TheWindowCannotShrinkBelowTheHomeMinimum) {
  openHome();
  // The window opens maximised here, so it has to be restored first; otherwise the size request
  // would not test the minimum.
  control.unmaximize();
  // Qt bounds a requested size by the minimum size, so 900 × 500 has to come out at 1400 × 720 or
  // more.
  window.resize(900, 500);
  EXPECT_GE(window.width(), 1400);
  EXPECT_GE(window.height(), 720);
}

TEST_F(HomeFrameTest, AFailedPreparationStillRevealsTheFrame) {
  // Leaves the frame without a window control, so the preparation cannot succeed. The frame must
  // still become ready and register its controller, or the user would face a page that never
  // appears.
  withWindow = false;
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowReady());
  EXPECT_NE(controller(), nullptr);
}

TEST_F(HomeFrameTest, GpuTipShowsOnceAtTheAvatarWhenAccelerationIsOffOnAMachineWithAGpu) {
  struct Case {
    const char* name;
    bool gpuOn;
    bool adapter;
    bool tip;
  };
  // All four combinations of the two inputs: the tip belongs only to the one where acceleration is
  // off and an adapter exists.
  const Case cases[] = {
      {"acceleration off, adapter found", false, true, true},
      {"acceleration on, adapter found", true, true, false},
      {"acceleration off, no adapter", false, false, false},
      {"acceleration on, no adapter", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpuOn = c.gpuOn;
    gpuAdapter = c.adapter;
    // Removes the previous round's controller so that the frame opened next can register its own.
    // On the first round there is nothing to remove.
    registry.remove<AppController>();
    AppHomeFrame* frame = openHome();
    ASSERT_NE(frame, nullptr);
    drainEvents();
    EXPECT_EQ(frame->gpuTipShown(), c.tip);
    // The pointer becomes null when the tip is deleted, so it must agree with the flag while the
    // tip is still alive.
    EXPECT_EQ(!frame->gpuTip().isNull(), c.tip);
    controller()->notify();  // the title bar is rebuilt; the tip is not shown again
    drainEvents();
    // Counts tips in the whole window, so a second tip after the rebuild, or one left from an
    // earlier row, would make this fail.
    EXPECT_EQ(window.findChildren<TeachingTip*>().size(), c.tip ? 1 : 0);
    // Deletes the tip before the next row, whose count would otherwise include it.
    if (frame->gpuTip()) frame->gpuTip()->deleteLater();
    drainEvents();
  }
}

TEST_F(HomeFrameTest, SeedUsersGetTheBadgeOthersThePoster) {
  services.config = {{QStringLiteral("seed_enable"), QStringLiteral(R"({"status":1,"icon":"i","url":"https://s/x"})")}};
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  // The account has isAiSeed 0 at first, so the poster is shown and the badge is not.
  EXPECT_EQ(frame->titleLeading()->seedBadge(), nullptr);
  ASSERT_NE(frame->seedFloat(), nullptr);
  controller()->collapseSeedFloat();
  EXPECT_TRUE(frame->seedFloat()->collapsed());
  // Jumps to the end of the collapse animation instead of waiting for it, so the tab can be
  // clicked at once.
  frame->seedFloat()->animation()->setCurrentTime(SeedFloatButton::kAnimationMs);
  frame->seedFloat()->tabButton()->click();
  // The click on the tab must reach the controller, which owns the collapsed state; the button
  // does not just change its own look.
  EXPECT_FALSE(controller()->seedFloatCollapsed());

  // The same account id, now with isAiSeed 1. Reloading it must swap the poster for the badge
  // while the home frame stays open.
  services.fetched = testAccount(42, 1);
  test_support::runUntilDone(controller()->loadPhotog());
  // The views are replaced after the notification, with old widgets going through deferred
  // deletion, so the queue is emptied before looking.
  drainEvents();
  EXPECT_NE(frame->titleLeading()->seedBadge(), nullptr);
  EXPECT_EQ(frame->seedFloat(), nullptr);
}

TEST_F(HomeFrameTest, PosterOpensTheSeedPageWithTheAccountsGid) {
  services.config = {{QStringLiteral("seed_enable"), QStringLiteral(R"({"status":1,"icon":"i","url":"https://s/x"})")}};
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame->seedFloat(), nullptr);
  frame->seedFloat()->posterButton()->click();
  ASSERT_EQ(urls.opened.size(), 1);
  // The expected gid belongs to the default id 42 of testAccount; changing that default means
  // changing this address too.
  EXPECT_EQ(urls.opened[0].toString(), QStringLiteral("https://s/x?gid=NDI"));
  EXPECT_TRUE(telemetry.named(QStringLiteral("app_promo_click")).isEmpty()) << "the poster records nothing";
}

TEST_F(HomeFrameTest, AnAdvertWithoutTitleIsLabelledAsAdvert) {
  services.advert = Advertisement{QString(), QStringLiteral("https://img/a.png"), QStringLiteral("https://ad/x")};
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame->titleTrailing()->adBanner(), nullptr);
  EXPECT_EQ(frame->titleTrailing()->adBanner()->toolTip(), QStringLiteral("广告"));
  frame->titleTrailing()->adBanner()->click();
  // Unlike the seed poster, the advert does record its click, once.
  EXPECT_EQ(telemetry.named(QStringLiteral("app_ad_click")).size(), 1);
}

TEST_F(HomeFrameTest, UserMenuOpensOnHoverWithTheAccountCardAndClosesWhenThePointerLeaves) {
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // Sent directly to the avatar, so the hover is handled before the call returns and does not
  // depend on where the real pointer is.
  QCoreApplication::sendEvent(frame->titleTrailing()->avatar(), &enter);
  // A guarded pointer, because closing may delete the menu; the check after the leave event
  // accepts either a deleted or a hidden one.
  QPointer<QMenu> menu = frame->titleTrailing()->userMenuFlyout().openMenu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->isVisible());
  auto* name = menu->findChild<QLabel*>(QStringLiteral("userCardName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), testAccount().nickname);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(menu, &leave);
  EXPECT_TRUE(menu.isNull() || !menu->isVisible());
  EXPECT_FALSE(frame->titleTrailing()->userMenuFlyout().isOpen());
}

TEST_F(HomeFrameTest, SigningOutFromTheUserMenuEndsOnLogin) {
  AppHomeFrame* frame = openHome();
  ASSERT_NE(frame, nullptr);
  HomeAvatar* avatar = frame->titleTrailing()->avatar();
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(avatar, &enter);
  QMenu* menu = frame->titleTrailing()->userMenuFlyout().openMenu();
  ASSERT_NE(menu, nullptr);
  QAction* logout = nullptr;
  // Finds the entry by its visible text, so renaming it in the menu has to be followed here.
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("退出登录")) logout = action;
  ASSERT_NE(logout, nullptr);
  // Operations still running hold the loading overlay; the sign-out gives every hold back.
  ViewUtilLoading::showLoading(QStringLiteral("正在导入照片"));
  // A second hold on purpose: releasing one would still leave a count of 1 and a visible overlay,
  // so the sign-out must give back all of them.
  ViewUtilLoading::showLoading(QStringLiteral("正在删除项目…"));
  ASSERT_NE(ViewUtilLoading::overlay(), nullptr);
  logout->trigger();
  // The sign-out goes on after the click returns, and the old frame is deleted later; both must be
  // finished before the state is checked.
  drainEvents();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(ViewUtilLoading::overlay(), nullptr);
  EXPECT_EQ(router.location(), QStringLiteral("/login"));
  // Login must replace the home page instead of being pushed on top of it, or going back would
  // show a page without an account.
  EXPECT_FALSE(router.canPop());
  EXPECT_FALSE(registry.isRegistered<AppController>());
  EXPECT_FALSE(services.stored.has_value());
  EXPECT_EQ(telemetry.named(QStringLiteral("auth_logout")).size(), 1);
  EXPECT_EQ(loginFrames.size(), 1);
}

}  // namespace
