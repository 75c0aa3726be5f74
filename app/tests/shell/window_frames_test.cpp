// The window's frames and the root view's window events: the size tolerance, the splash and login frames
// through the window-layout channel, a maximise undone in a fixed frame, and quitting with and without
// the confirmation.
#include <QScreen>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "controller/main_controller.h"
#include "main/app_window_listener.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "recording_app_exit.h"
#include "run_until_done.h"
#include "support/recording_telemetry.h"
#include "utils/method_channel.h"

using test_support::runUntilDone;

namespace {

// The login frame is 1280 × 720. A size 0.99 off in both dimensions still matches, while one that
// is a full point off in a single dimension does not.
TEST(DesktopWindowSizeTest, MatchesAFrameWithinLessThanOnePointInEachDimension) {
  struct Case {
    QSizeF size;
    bool matches;
  };
  // Every ordered comparison with NaN is false, so a check that merely looked for a difference of
  // one or more would let this size through. The empty size in the table is Qt's invalid one, -1 ×
  // -1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{{1280.6, 719.5}, true}, {{1280, 720}, true},    {{1281, 720}, false},
                        {{1279.01, 720.99}, true}, {{1280, 721}, false}, {{nan, 720}, false}, {{}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(DesktopWindow::sizeMatches(c.size, desktop_frames::kLogin), c.matches) << c.size.width() << "x" << c.size.height();
}

// A host that centres nothing but resizes the window as asked, and records the calls.
class WindowFramesTest : public testing::Test {
 protected:
  // The handler plays the host side of the window-layout channel. DesktopWindow sends its frame
  // through the channel, the handler resizes the real widget, and the tests then read the widget's
  // size and limits together with the control's flags.
  void SetUp() override {
    window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->resize(300, 200);
    window->show();
    control = std::make_unique<MainWindowControl>(window.get());
    channels.setHandler(QString::fromLatin1(host_channels::kWindowLayout), [this](const QString& method, const QVariant& arguments) {
      calls.append(method);
      // A refusal returns before the window is touched, so a change seen afterwards would come
      // from the caller.
      if (refuse) return MethodReply::error(QStringLiteral("NO_WINDOW"), QStringLiteral("Window deallocated"));
      const QVariantMap map = arguments.toMap();
      if (window->isMaximized()) window->showNormal();
      // The limits of an earlier fixed frame have to be lifted first. After the splash both are
      // 780 × 480, and a resize to 1280 × 720 would be held at 780 × 480.
      window->setMinimumSize(0, 0);
      window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      window->resize(std::lround(map.value(QStringLiteral("width")).toDouble()),
                     std::lround(map.value(QStringLiteral("height")).toDouble()));
      return MethodReply::success();
    });
    desktop = std::make_unique<DesktopWindow>(*control, channels);
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<MainWindowControl> control;
  MethodChannels channels;
  // Built on the control and the channels, and declared after them so that it is destroyed first.
  std::unique_ptr<DesktopWindow> desktop;
  QStringList calls;
  bool refuse = false;
};

// Both frames are applied to the same window in turn, so the login case also shows that a smaller
// fixed frame is left behind and that the movable flag is switched off again.
TEST_F(WindowFramesTest, TheSplashAndLoginFramesAreFixedAndOnlyTheSplashMoves) {
  struct Case {
    const char* name;
    bool splash;
    QSize size;
    bool movable;
  };
  const Case cases[] = {{"splash", true, {780, 480}, true}, {"login", false, {1280, 720}, false}};
  for (const Case& c : cases) {
    runUntilDone(c.splash ? desktop->applySplash() : desktop->applyLogin());
    EXPECT_EQ(window->size(), c.size) << c.name;
    // The handler lifts both limits on each call, so limits equal to the size show that
    // DesktopWindow fixes them after the host has answered.
    EXPECT_EQ(window->minimumSize(), c.size) << c.name;
    EXPECT_EQ(window->maximumSize(), c.size) << c.name << ": not resizable";
    EXPECT_FALSE(control->isResizable()) << c.name;
    EXPECT_FALSE(control->isMaximizable()) << c.name;
    EXPECT_EQ(control->isMovable(), c.movable) << c.name;
    EXPECT_EQ(c.splash ? desktop->matchesSplashSize() : desktop->matchesLoginSize(), true) << c.name;
  }
  // One request per frame: a frame must not be asked for twice.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("setFrameCentered"), QStringLiteral("setFrameCentered")}));
}

TEST_F(WindowFramesTest, ARefusedFrameFailsTheCallerAndLeavesTheFlagsUnchanged) {
  // Both flags start as true, the opposite of what the login frame sets, so a change made before
  // the refusal came back would be seen.
  control->setMovable(true);
  control->setMaximizable(true);
  refuse = true;
  EXPECT_THROW(runUntilDone(desktop->applyLogin()), MethodChannelException);
  EXPECT_TRUE(control->isMaximizable());
  EXPECT_TRUE(control->isMovable());
}

TEST_F(WindowFramesTest, RestoreLeavesMinimisedIntoThePreviousStateAndElseMaximisedIntoNormal) {
  struct Case {
    const char* name;
    std::function<void(QWidget&)> prepare;
    bool maximizedAfter;
  };
  // The second case adds the minimised flag to the maximised one, so restoring has to drop just
  // the minimised flag and leave the window maximised. Maximised or full screen without it goes
  // back to normal.
  const Case cases[] = {
      {"minimised from normal", [](QWidget& w) { w.showMinimized(); }, false},
      {"minimised from maximised", [](QWidget& w) {
         w.showMaximized();
         w.setWindowState(w.windowState() | Qt::WindowMinimized);
       }, true},
      {"maximised", [](QWidget& w) { w.showMaximized(); }, false},
      {"full screen", [](QWidget& w) { w.showFullScreen(); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from the normal state, so what the previous one left does not matter.
    window->showNormal();
    c.prepare(*window);
    control->restore();
    EXPECT_FALSE(window->isMinimized()) << c.name;
    EXPECT_FALSE(window->isFullScreen()) << c.name;
    EXPECT_EQ(window->isMaximized(), c.maximizedAfter) << c.name;
  }
}

// A session that opens maximised from the splash's place: the place it comes back to holds the splash's
// corner with the home frame's larger size, partly off the screen. Restored by the title bar, its
// frame comes back whole on the screen, its title bar's buttons with it.
TEST_F(WindowFramesTest, AWindowMaximisedFromTheSplashPlaceIsRestoredOnTheScreen) {
  struct Case {
    const char* name;
    std::function<void(MainWindowControl&)> restore;
  };
  const Case cases[] = {
      {"the title bar's restore", [](MainWindowControl& c) { c.restore(); }},
      {"unmaximised", [](MainWindowControl& c) { c.unmaximize(); }},
  };
  const QRect area = window->screen()->availableGeometry();
  // The corner lies at about 0.3 of the area and the size is 0.75 of it, so the far edges end near
  // 1.05, just outside. On an area of 1920 × 1080 at the origin the corner is (575, 323) and the
  // size 1440 × 810, which reaches 2015 across and 1133 down.
  const QRect splashPlaceHomeSize(area.center() - QPoint(area.width() / 5, area.height() / 5), area.size() * 3 / 4);
  // If the place lay inside the area, the test would pass without any move, so this is checked
  // first.
  ASSERT_FALSE(area.contains(splashPlaceHomeSize));
  for (const Case& c : cases) {
    window->showNormal();
    // The geometry set in the normal state is the place the window comes back to after being
    // maximised.
    window->setGeometry(splashPlaceHomeSize);
    window->showMaximized();
    // The window system carries the change out through events, so the state is read after they
    // have run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(control->isMaximized()) << c.name;
    c.restore(*control);
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();
    EXPECT_FALSE(control->isMaximized()) << c.name;
    EXPECT_TRUE(area.contains(frame)) << c.name << ": " << frame.width() << " × " << frame.height() << " at " << frame.x()
                                      << "," << frame.y() << " on " << area.width() << " × " << area.height();
    // The window has no system frame, so its frame size can be compared directly with the geometry
    // that was set.
    EXPECT_EQ(frame.size(), splashPlaceHomeSize.size()) << c.name << ": moved, not shrunk";
  }
}

// Wires the real listener to the fixture's control and desktop window, with recorders for
// quitting, telemetry and the question to the user, so a quit can be counted while the test
// process goes on.
class WindowListenerTest : public WindowFramesTest {
 protected:
  void SetUp() override {
    WindowFramesTest::SetUp();
    AppWindowListenerDeps deps;
    deps.window = control.get();
    deps.desktopWindow = desktop.get();
    deps.mainController = &mainController;
    deps.telemetry = &telemetry;
    deps.exit = &exit;
    // Read at each call, so a test can set the home widget after SetUp. Null stands for a window
    // that is not in the home frame.
    deps.homeContext = [this] { return home; };
    deps.confirmExit = [this](QWidget* context) -> QCoro::Task<bool> {
      asked.append(context);
      co_return answer;
    };
    // Stores the flush count at the moment of the announcement; 0 means it came before the first
    // flush.
    deps.announceExit = [this] { flushesBeforeAnnounce.append(telemetry.flushCount); };
    listener = std::make_unique<AppWindowListener>(std::move(deps));
  }

  MainController mainController;
  RecordingTelemetry telemetry;
  shell_test::RecordingAppExit exit;
  QWidget* home = nullptr;
  QList<QWidget*> asked;
  bool answer = false;
  QList<int> flushesBeforeAnnounce;  // the flushes done when each quit was announced
  // Declared last so that it is destroyed before the objects its dependencies point to.
  std::unique_ptr<AppWindowListener> listener;
};

// The splash frame was in place, but undoing the maximise ends in the login frame, 1280 × 720, and
// not in the splash's 780 × 480.
TEST_F(WindowListenerTest, AMaximiseInAFixedFrameIsUndoneIntoTheLoginFrame) {
  runUntilDone(desktop->applySplash());
  calls.clear();
  window->showMaximized();
  // Called directly to get a task that can be waited for, as the frame is applied asynchronously.
  runUntilDone(listener->onMaximized());
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->size(), QSize(1280, 720));
  EXPECT_EQ(calls, QStringList{QStringLiteral("setFrameCentered")});
  EXPECT_FALSE(mainController.isMaximized());
}

TEST_F(WindowListenerTest, TheHomeFrameKeepsTheMaximisedFlagForTheTitleBar) {
  control->setResizable(true);  // as the home frame prepares the window
  control->setMaximizable(true);
  window->showMaximized();
  QCoreApplication::processEvents();  // the window system carries the maximise out
  // Counting starts after the first maximise, so the two notices are the return to normal and the
  // second maximise.
  int notices = 0;
  QObject::connect(&mainController, &MainController::changed, [&] { ++notices; });
  EXPECT_TRUE(mainController.isMaximized());
  window->showNormal();
  QCoreApplication::processEvents();
  EXPECT_FALSE(mainController.isMaximized());
  window->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(mainController.isMaximized());
  listener->syncMaximized();
  EXPECT_EQ(notices, 2) << "a sync that finds no change does not notify";
}

// Without a window manager, or with one that refuses, a maximise is asked for and the window system reports
// the state while the window keeps its size: that is no maximised window, for the title bar's symbol either.
TEST_F(WindowListenerTest, AMaximiseTheWindowManagerDidNotCarryOutLeavesTheFlagOff) {
  // This widget has not been shown, so setting its state records the flag without changing its
  // size. That gives the same picture as a window manager that refuses.
  QWidget refusing;
  refusing.resize(300, 200);
  MainWindowControl refusingControl(&refusing);
  int maximisedNotices = 0;
  QObject::connect(&refusingControl, &MainWindowControl::maximized, [&] { ++maximisedNotices; });
  refusing.setWindowState(Qt::WindowMaximized);
  EXPECT_TRUE(refusing.isMaximized()) << "what the window system reports";
  // The control must not rely on the widget's own flag, and it must not send its signal for this
  // state either.
  EXPECT_FALSE(refusingControl.isMaximized());
  EXPECT_EQ(maximisedNotices, 0);
  refusingControl.keepOnScreen();
  EXPECT_FALSE(refusing.isMaximized()) << "brought on screen, the window leaves the state it never had";

  refusing.showMaximized();  // carried out
  QCoreApplication::processEvents();
  EXPECT_TRUE(refusingControl.isMaximized());
  EXPECT_EQ(maximisedNotices, 1);
}

// The home context is null here, so there is no question and no telemetry. close() returns false
// because the guard rejects the close event, although the quit has been requested by then.
TEST_F(WindowListenerTest, ClosingOutsideTheHomeFrameQuitsAtOnceWithoutTelemetry) {
  EXPECT_FALSE(window->close()) << "the close guard keeps the window";
  EXPECT_EQ(exit.exits, 1);
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(WindowListenerTest, ClosingTheHomeFrameAsksAndQuitsOnlyWhenConfirmed) {
  QWidget homeFrame;
  home = &homeFrame;
  // The refusal comes first and must add nothing, so the totals after the second round are exactly
  // one exit, one event and one flush.
  for (bool confirmed : {false, true}) {
    answer = confirmed;
    runUntilDone(listener->onCloseRequested());
    EXPECT_EQ(exit.exits, confirmed ? 1 : 0);
    EXPECT_EQ(telemetry.named(QStringLiteral("app_exit")).size(), confirmed ? 1 : 0);
    EXPECT_EQ(telemetry.flushCount, confirmed ? 1 : 0);
  }
  EXPECT_EQ(asked, (QList<QWidget*>{home, home}));
  // Running work hears of the confirmed quit before the flush, which would otherwise wait for it.
  EXPECT_EQ(flushesBeforeAnnounce, QList<int>{0});
}

TEST(AppProcessControlTest, ARestartHandsTheLockOverFirstAndTakesItBackWhenTheStartFails) {
  QWidget window;
  window.show();
  MainWindowControl control(&window);
  // The guard is switched on so that the restart has to get past it to close the window.
  control.setPreventClose(true);
  QStringList steps;
  std::vector<int> endedWith;
  // Collects the exit status in place of ending an event loop, so the test can go on after a
  // restart.
  const auto endEventLoop = [&](int status) { endedWith.push_back(status); };
  const AppProcessControl::LockHandover lock{[&] { steps.append(QStringLiteral("release")); },
                                             [&] { steps.append(QStringLiteral("retake")); }};

  // The lock is released before the start is tried, so that a new process could take it. This path
  // does not exist, so the start fails: the lock is taken back, the error is returned, and neither
  // the window nor the event loop is ended.
  AppProcessControl missing(control, QStringLiteral("/nonexistent/vexilo_ai"), {QStringLiteral("--a")}, lock,
                            endEventLoop);
  const auto failed = missing.restartApp();
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().startsWith(QStringLiteral("无法重新启动应用"))) << failed.error().toStdString();
  EXPECT_EQ(steps, (QStringList{QStringLiteral("release"), QStringLiteral("retake")}));
  EXPECT_TRUE(window.isVisible()) << "the app goes on when the new process cannot start";
  EXPECT_TRUE(endedWith.empty());

  steps.clear();
  // This program starts and ends at once, which is enough for a successful start. The lock is then
  // not taken back, as it belongs to the new process.
  AppProcessControl working(control, QStringLiteral("/bin/true"), {}, lock, endEventLoop);
  EXPECT_TRUE(working.restartApp().has_value());
  EXPECT_EQ(steps, QStringList{QStringLiteral("release")});
  EXPECT_FALSE(window.isVisible()) << "the window closes despite the close guard";
  EXPECT_EQ(endedWith, std::vector<int>{0});
}

}  // namespace
