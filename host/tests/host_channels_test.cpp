// The host's two method channels: the window-layout replies and their effect on a real (offscreen)
// window, and the application menu's commands.
#include <QApplication>
#include <QScreen>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "app_menu_channel.h"
#include "window_layout_channel.h"

namespace {

const QString kLayout = QString::fromLatin1(host_channels::kWindowLayout);
const QString kMenu = QString::fromLatin1(host_channels::kAppMenu);
const QString kSetFrame = QString::fromLatin1(host_channels::kSetFrameCentered);

// Takes variants and not numbers, so that the cases can also pass sizes of the wrong type.
QVariantMap frame(QVariant width, QVariant height) {
  return {{QStringLiteral("width"), std::move(width)}, {QStringLiteral("height"), std::move(height)}};
}

// Drives the handler through a real channel registry against a frameless window at a known place.
// With no decoration, the frame and the content coincide, so geometry can be compared directly.
class WindowLayoutChannelTest : public testing::Test {
 protected:
  // Also called in the middle of a test to start over: it replaces the window and then registers a
  // handler for the new one. The earlier handler holds only the destroyed window and would answer
  // NO_WINDOW.
  void SetUp() override {
    window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(10, 20, 300, 200);
    window->show();
    channels.setHandler(kLayout, windowLayoutHandler(window.get()));
  }

  MethodReply call(const QString& method, const QVariant& arguments = {}) {
    return channels.call(kLayout, method, arguments);
  }

  QRect available() const { return window->screen()->availableGeometry(); }

  std::unique_ptr<QWidget> window;
  MethodChannels channels;
};

// Covers a missing map, a missing key, a wrong type and a value out of range, all with the same
// error. The integer case matters because 780 and 780.0 look alike to a caller, yet only the
// floating-point form is accepted.
TEST_F(WindowLayoutChannelTest, RefusesArgumentsThatAreNotAMapOfTwoFloatingPointSizes) {
  struct Case {
    const char* name;
    QVariant arguments;
  };
  const Case cases[] = {
      {"no arguments", QVariant()},
      {"width only", QVariantMap{{QStringLiteral("width"), 780.0}}},
      {"height only", QVariantMap{{QStringLiteral("height"), 480.0}}},
      {"a text width", frame(QStringLiteral("780"), 480.0)},
      {"integer sizes", frame(780, 480)},
      {"a list", QVariantList{780.0, 480.0}},
      {"a negative width", frame(-780.0, 480.0)},
  };
  for (const Case& c : cases) {
    const MethodReply reply = call(kSetFrame, c.arguments);
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error) << c.name;
    EXPECT_EQ(reply.errorCode, QStringLiteral("BAD_ARGS")) << c.name;
    EXPECT_EQ(reply.errorMessage, QStringLiteral("width/height required")) << c.name;
    // The start geometry must survive every refusal, which shows that the arguments are checked
    // before the window is resized or taken out of its state.
    EXPECT_EQ(window->geometry(), QRect(10, 20, 300, 200)) << c.name << ": the window must stay as it was";
  }
}

// Valid sizes are passed so that only the name can be the reason for the answer. The lower-case
// spelling shows that names are matched with case.
TEST_F(WindowLayoutChannelTest, AnswersNotImplementedForOtherMethodNames) {
  for (const char* method : {"resize", "setframecentered", ""}) {
    EXPECT_EQ(call(QString::fromLatin1(method), frame(780.0, 480.0)).kind, MethodReply::Kind::NotImplemented) << method;
  }
  EXPECT_EQ(window->geometry(), QRect(10, 20, 300, 200));
}

TEST_F(WindowLayoutChannelTest, AnswersNoWindowForEveryMethodOnceTheWindowIsGone) {
  // The handler stays registered and its weak pointer becomes null when the window is destroyed.
  window.reset();
  // "resize" is not implemented while the window lives, but the window is checked before the name,
  // so it answers NO_WINDOW here as well.
  for (const QString& method : {kSetFrame, QStringLiteral("resize")}) {
    const MethodReply reply = call(method, frame(780.0, 480.0));
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error) << method.toStdString();
    EXPECT_EQ(reply.errorCode, QStringLiteral("NO_WINDOW"));
    EXPECT_EQ(reply.errorMessage, QStringLiteral("Window deallocated"));
  }
}

TEST_F(WindowLayoutChannelTest, CentresTheWindowAtTheContentSizeInTheAvailableArea) {
  const MethodReply reply = call(kSetFrame, frame(640.0, 400.0));
  ASSERT_TRUE(reply.isSuccess());
  // Success carries no value back to the caller.
  EXPECT_FALSE(reply.value.isValid());
  EXPECT_EQ(window->size(), QSize(640, 400));
  EXPECT_EQ(window->geometry().center(), available().center());
}

// Each state would otherwise keep the window from taking the requested size: the first two fill
// the screen, and a fixed size limits both the minimum and the maximum.
TEST_F(WindowLayoutChannelTest, LeavesMaximisedAndFullScreenStatesAndFixedSizesFirst) {
  struct Case {
    const char* name;
    std::function<void(QWidget&)> prepare;
  };
  const Case cases[] = {
      {"maximised", [](QWidget& w) { w.showMaximized(); }},
      {"full screen", [](QWidget& w) { w.showFullScreen(); }},
      {"fixed size", [](QWidget& w) { w.setFixedSize(300, 200); }},
  };
  for (const Case& c : cases) {
    // A fresh window for each case keeps the state left by the one before from leaking in.
    SetUp();
    c.prepare(*window);
    // Confirms that the preparation took effect; without that the checks below would pass without
    // proving anything.
    ASSERT_TRUE(window->isMaximized() || window->isFullScreen() || window->maximumSize() == QSize(300, 200)) << c.name;
    ASSERT_TRUE(call(kSetFrame, frame(500.0, 300.0)).isSuccess()) << c.name;
    EXPECT_FALSE(window->isMaximized()) << c.name;
    EXPECT_FALSE(window->isFullScreen()) << c.name;
    EXPECT_EQ(window->size(), QSize(500, 300)) << c.name;
    EXPECT_EQ(window->geometry().center(), available().center()) << c.name;
  }
}

// The two ways of calling report a missing handler differently: call() returns an error reply with
// an empty code, while invoke() throws an exception that marks the handler as missing. The empty
// code tells this apart from errors such as BAD_ARGS, which a handler returns itself.
TEST_F(WindowLayoutChannelTest, AnUnregisteredChannelIsAnErrorWithoutCodeForTheCaller) {
  const MethodReply reply = channels.call(QStringLiteral("vexilo_ai/other"), kSetFrame, frame(1.0, 1.0));
  EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
  EXPECT_TRUE(reply.errorCode.isEmpty());
  try {
    channels.invoke(QStringLiteral("vexilo_ai/other"), kSetFrame);
    FAIL() << "no exception";
  } catch (const MethodChannelException& error) {
    EXPECT_TRUE(error.missingHandler());
  }
}

class AppMenuChannelTest : public testing::Test {
 protected:
  void SetUp() override { channels.setHandler(kMenu, appMenuHandler()); }

  // The caller owns the window and has to keep the pointer, since dropping it destroys the window
  // and takes it out of the menu's reach.
  std::unique_ptr<QWidget> shownWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    window->show();
    return window;
  }

  MethodChannels channels;
};

// The test shows no window, so these commands also have to succeed with nothing to act on.
// "HideApp" differs from the real command only in case and is refused.
TEST_F(AppMenuChannelTest, KnownCommandsSucceedAndOthersAreNotImplemented) {
  struct Case {
    const char* method;
    MethodReply::Kind kind;
  };
  const Case cases[] = {
      {"hideOtherApps", MethodReply::Kind::Success}, {"showAllApps", MethodReply::Kind::Success},
      {"minimizeWindow", MethodReply::Kind::Success}, {"zoomWindow", MethodReply::Kind::Success},
      {"bringAllToFront", MethodReply::Kind::Success}, {"quit", MethodReply::Kind::NotImplemented},
      {"HideApp", MethodReply::Kind::NotImplemented}, {"", MethodReply::Kind::NotImplemented},
  };
  for (const Case& c : cases)
    EXPECT_EQ(channels.call(kMenu, QString::fromLatin1(c.method)).kind, c.kind) << c.method;
}

// Two windows are needed to tell hiding the whole application from minimising a single window.
TEST_F(AppMenuChannelTest, HideAppMinimisesEveryShownWindow) {
  auto first = shownWindow();
  auto second = shownWindow();
  ASSERT_TRUE(channels.call(kMenu, QStringLiteral("hideApp")).isSuccess());
  EXPECT_TRUE(first->isMinimized());
  EXPECT_TRUE(second->isMinimized());
}

// Runs the same command first without and then with an active window. The reply is success in both
// cases, so only the window's state shows the difference.
TEST_F(AppMenuChannelTest, ZoomTogglesTheActiveWindowAndDoesNothingWithoutOne) {
  auto window = shownWindow();
  ASSERT_TRUE(channels.call(kMenu, QStringLiteral("zoomWindow")).isSuccess());
  // Showing the window must not have made it active, or the first half would not test the case
  // without one.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  EXPECT_FALSE(window->isMaximized());

  window->activateWindow();
  // Activation arrives as an event, so it has to be processed before the active window can be
  // checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), window.get());
  channels.call(kMenu, QStringLiteral("zoomWindow"));
  EXPECT_TRUE(window->isMaximized());
  // The second call has to undo the first, which shows a toggle and not a plain maximise.
  channels.call(kMenu, QStringLiteral("zoomWindow"));
  EXPECT_FALSE(window->isMaximized());
}

// The minimised window must still count as shown, or the command would skip it and it would stay
// minimised.
TEST_F(AppMenuChannelTest, BringAllToFrontRestoresMinimisedWindows) {
  auto window = shownWindow();
  window->showMinimized();
  ASSERT_TRUE(channels.call(kMenu, QStringLiteral("bringAllToFront")).isSuccess());
  EXPECT_FALSE(window->isMinimized());
}

}  // namespace
