/*
 * Exercises the title bar, the toggle switch and the teaching tip as real widgets, with simulated
 * clicks and keys. Most controls are children of the fixture's window, which is already visible,
 * and the dialog title bar is also tried inside an open dialog. Results are read from the widgets'
 * state, their signals and their geometry.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include "page/component/common/my_title_bar.h"
#include "page/component/common/teaching_tip.h"
#include "page/component/common/toggle_switch.h"
#include "widgets/widget_fixture.h"

namespace {

class ControlsTest : public WidgetFixture {};

TEST_F(ControlsTest, TitleBarOffersOnlyTheButtonsAskedFor) {
  struct Case {
    const char* name;
    TitleBarButtons buttons;
  };
  for (const Case& item : {Case{"sign-in page", {true, false, true}}, Case{"home frame", {true, true, true}}}) {
    MyTitleBar bar(item.buttons);
    EXPECT_EQ(bar.minimiseButton() != nullptr, item.buttons.minimise) << item.name;
    EXPECT_EQ(bar.maximiseButton() != nullptr, item.buttons.maximise) << item.name;
    EXPECT_EQ(bar.closeButton() != nullptr, item.buttons.close) << item.name;
    EXPECT_EQ(bar.height(), MyTitleBar::kDragStripHeight);
  }
}

TEST_F(ControlsTest, TitleBarCloseClosesItsWindow) {
  auto* bar = new MyTitleBar(TitleBarButtons{}, window.get());
  // A child added to a window that is already shown stays hidden until it is shown itself.
  bar->show();
  QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ControlsTest, DialogTitleBarClosesItsDialogOrCallsTheHandler) {
  auto body = std::make_unique<QWidget>();
  // With no handler the bar closes the dialog around it. The bar is made inside the body before
  // the body is handed over, so its pointer stays usable.
  MyTitleBar* bar = MyTitleBar::forDialog(nullptr, body.get());
  QCoro::Task<DialogResult> shown = showMyDialog(window.get(), std::move(body));
  EXPECT_EQ(bar->minimiseButton(), nullptr);
  EXPECT_EQ(bar->closeButton()->size(), QSize(32, 30));
  QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(shown.isReady());

  int closes = 0;
  // With a handler the click only calls it: the window holding this bar stays visible.
  MyTitleBar* handled = MyTitleBar::forDialog([&] { ++closes; }, window.get());
  QTest::mouseClick(handled->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ControlsTest, ToggleSwitchTogglesByClickAndSpace) {
  auto* toggle = new ToggleSwitch(window.get());
  // No layout places the switch, so it needs a size of its own before it can be clicked.
  toggle->resize(toggle->sizeHint());
  toggle->show();
  QSignalSpy toggled(toggle, &QAbstractButton::toggled);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(toggle->isChecked());
  toggle->setFocus();
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_FALSE(toggle->isChecked());
  // One signal came from the click and one from Space.
  EXPECT_EQ(toggled.count(), 2);
  toggle->setEnabled(false);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(toggle->isChecked());
}

TEST_F(ControlsTest, TeachingTipSitsBelowItsTargetOrAboveWhenNoRoom) {
  auto high = std::make_unique<QLabel>(QStringLiteral("目标"), window.get());
  // The label covers y 50 to 79, since QRect's bottom() is top + height - 1; the tip therefore
  // starts at 80.
  high->setGeometry(500, 50, 80, 30);
  QPointer<TeachingTip> below = TeachingTip::showFor(high.get(), QStringLiteral("新功能"), QStringLiteral("在这里导入照片"));
  ASSERT_TRUE(below);
  EXPECT_FALSE(below->pointsDown());
  EXPECT_EQ(below->geometry().top(), high->geometry().bottom() + 1);
  EXPECT_NEAR(below->geometry().center().x(), high->geometry().center().x(), 1);

  auto* low = new QLabel(QStringLiteral("目标"), window.get());
  // Leaves 10 pixels under the label, too few for the tip, so it goes above and points down.
  low->setGeometry(500, window->height() - 40, 80, 30);
  QPointer<TeachingTip> above = TeachingTip::showFor(low, QStringLiteral("新功能"), QString());
  EXPECT_TRUE(above->pointsDown());
  EXPECT_EQ(above->geometry().bottom() + 1, low->geometry().top());

  QSignalSpy closed(above.data(), &TeachingTip::closed);
  QTest::mouseClick(above->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closed.count(), 1);
  // Held by a unique_ptr so the target can go before the window does. The other tip is gone
  // because its close button was clicked.
  high.reset();  // the tip goes with its target
  flushDeletes();
  EXPECT_FALSE(below);
  EXPECT_FALSE(above);
}

}  // namespace
