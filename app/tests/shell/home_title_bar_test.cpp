// The frameless window's title bars: which buttons show, what they do, the maximise symbol and the drag
// strip's double-click.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QEnterEvent>
#include <gtest/gtest.h>

#include "controller/main_controller.h"
#include "home_fixture.h"
#include "page/component/common/dialog_route.h"
#include "page/component/window/main_window_control.h"
#include "page/component/window/my_move_window.h"
#include "page/component/window/title_bar.h"
#include "page/component/window/window_button.h"
#include "page/component/window/window_buttons.h"

namespace {

class TitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 600);
    window.show();
    QObject::connect(&control, &MainWindowControl::maximized, &mainController, [this] { mainController.setMaximized(true); });
    QObject::connect(&control, &MainWindowControl::unmaximized, &mainController,
                     [this] { mainController.setMaximized(false); });
  }

  WindowChrome chrome() {
    return {&control, &mainController, [this] { ++pops; }};
  }

  void doubleClick(QWidget& target) {
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&target, &event);
  }

  QWidget window;
  MainWindowControl control{&window};
  MainController mainController;
  int pops = 0;
};

TEST_F(TitleBarTest, ButtonsShownFollowDialogAndMaximiseFlags) {
  struct Case {
    bool isDialog;
    bool canMaximize;
    bool minimise;
    bool maximise;
  };
  const Case cases[] = {
      {false, true, true, true},
      {false, false, true, false},
      {true, true, false, false},  // a dialog never maximises
      {true, false, false, false},
  };
  for (const Case& c : cases) {
    WindowButtons buttons(chrome(), {.isDialog = c.isDialog, .canMaximize = c.canMaximize, .onClose = {}});
    EXPECT_EQ(buttons.minimiseButton() != nullptr, c.minimise) << c.isDialog << c.canMaximize;
    EXPECT_EQ(buttons.maximiseButton() != nullptr, c.maximise) << c.isDialog << c.canMaximize;
    EXPECT_NE(buttons.closeButton(), nullptr);
    EXPECT_EQ(buttons.height(), WindowButtons::kHeight);
  }
}

TEST_F(TitleBarTest, DetailPageBarHasOnlyCloseWhichPopsAndKeepsTheWindow) {
  auto* bar = new TitleBar(chrome(), nullptr, nullptr, false, &window);
  EXPECT_EQ(bar->windowButtons()->minimiseButton(), nullptr);
  EXPECT_EQ(bar->windowButtons()->maximiseButton(), nullptr);
  bar->windowButtons()->closeButton()->click();
  EXPECT_EQ(pops, 1);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(TitleBarTest, MainBarCloseClosesTheWindowAndOnCloseWins) {
  int custom = 0;
  WindowButtons withHandler(chrome(), {.isDialog = false, .canMaximize = true, .onClose = [&custom] { ++custom; }});
  withHandler.closeButton()->click();
  EXPECT_EQ(custom, 1);
  EXPECT_TRUE(window.isVisible());
  auto* bar = new TitleBar(chrome(), nullptr, nullptr, true, &window);
  bar->windowButtons()->closeButton()->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(pops, 0);
}

TEST_F(TitleBarTest, MaximiseButtonActsOnTheAppFlagAndItsSymbolFollows) {
  auto* bar = new TitleBar(chrome(), nullptr, nullptr, true, &window);
  WindowButton* maximise = bar->windowButtons()->maximiseButton();
  ASSERT_NE(maximise, nullptr);
  EXPECT_EQ(maximise->symbol(), WindowSymbol::Maximise);
  maximise->click();
  QCoreApplication::processEvents();  // the window system carries the maximise out
  EXPECT_TRUE(window.isMaximized());
  EXPECT_TRUE(mainController.isMaximized());
  EXPECT_EQ(maximise->symbol(), WindowSymbol::Restore);
  maximise->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(maximise->symbol(), WindowSymbol::Maximise);
  // The flag alone (kept by the window listener) decides the symbol.
  mainController.setMaximized(true);
  EXPECT_EQ(maximise->symbol(), WindowSymbol::Restore);
}

TEST_F(TitleBarTest, DoubleClickTogglesMaximiseOnlyWhenAsked) {
  MyMoveWindow plain(chrome(), false, &window);
  doubleClick(plain);
  EXPECT_FALSE(window.isMaximized());
  auto* bar = new TitleBar(chrome(), nullptr, nullptr, true, &window);
  EXPECT_TRUE(bar->moveArea()->maximizeOnDoubleClick());
  EXPECT_EQ(bar->moveArea()->height(), MyMoveWindow::kHeight);
  doubleClick(*bar->moveArea());
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isMaximized());
  doubleClick(*bar->moveArea());
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isMaximized());
}

TEST_F(TitleBarTest, ButtonsAreHalfTransparentUntilHovered) {
  WindowButton button(WindowSymbol::Close);
  EXPECT_DOUBLE_EQ(button.symbolOpacity(), 0.5);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_DOUBLE_EQ(button.symbolOpacity(), 1.0);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.hovered());
  EXPECT_EQ(button.size(), WindowButton::kArea);
}

TEST_F(TitleBarTest, DialogCloseClosesTheDialogItSitsIn) {
  auto content = std::make_unique<QWidget>();
  auto* buttons = new WindowButtons(chrome(), {.isDialog = true, .canMaximize = true, .onClose = {}}, content.get());
  QPointer<DialogRoute> dialog = DialogRoute::open(&window, std::move(content));
  ASSERT_TRUE(dialog);
  buttons->closeButton()->click();
  EXPECT_TRUE(dialog.isNull() || dialog->isFinished());
  EXPECT_EQ(pops, 0) << "the page stays";
  drainEvents();
}

}  // namespace
