/*
 * Clicks the cells of a three-part switch and measures them. The switch only reports presses
 * through cellPressed and leaves its selection alone, so changing it is up to the host. Clicks go
 * either to a cell directly or through the host window, where Qt finds the widget under the point.
 */
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include "page/component/common/flat_triple_switch.h"

namespace {

const QStringList kLabels{QStringLiteral("重复"), QStringLiteral("标准"), QStringLiteral("相似")};

TEST(FlatTripleSwitch, PressingAnyCellReportsItsIndexEvenWhenSelected) {
  FlatTripleSwitch control(kLabels, 1);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  QSignalSpy pressed(&control, &FlatTripleSwitch::cellPressed);
  // Cell 1 is already selected and is pressed twice, and both presses must be reported.
  for (int i : {1, 1, 2, 0}) QTest::mouseClick(control.cell(i), Qt::LeftButton);
  ASSERT_EQ(pressed.count(), 4);
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 1);
  EXPECT_EQ(pressed.at(1).at(0).toInt(), 1);
  EXPECT_EQ(pressed.at(2).at(0).toInt(), 2);
  EXPECT_EQ(pressed.at(3).at(0).toInt(), 0);
  EXPECT_EQ(control.selectedIndex(), 1);  // the host decides
  EXPECT_EQ(control.cell(2)->text(), QStringLiteral("相似"));
}

TEST(FlatTripleSwitch, DisabledSwitchIgnoresPressesAndHover) {
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* control = new FlatTripleSwitch(kLabels, 0, false);
  column->addWidget(control);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QSignalSpy pressed(control, &FlatTripleSwitch::cellPressed);
  // A click at the cell's place goes through the whole window, as a real pointer would.
  const QPoint at = control->cell(2)->mapTo(&host, control->cell(2)->rect().center());
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(pressed.count(), 0);
  // Hover is an enter event, which the pointer-deaf cells never get.
  EXPECT_TRUE(control->cell(2)->testAttribute(Qt::WA_TransparentForMouseEvents));
  control->setSwitchEnabled(true);
  // The same point now reaches the cell, which shows that the earlier silence came from the
  // disabled state and not from a click that missed.
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(pressed.count(), 1);
}

TEST(FlatTripleSwitch, CellWidths) {
  struct Case {
    bool expand;
    int hostWidth;
    int cellWidth;
  };
  // Expanded cells share what two 2-pixel gaps leave: (304 - 4) / 3 = 100 and (604 - 4) / 3 = 200.
  // Without expansion a cell stays 56 wide.
  for (const Case c : {Case{true, 304, 100}, Case{false, 304, 56}, Case{true, 604, 200}}) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* control = new FlatTripleSwitch(kLabels, 5, true, c.expand);
    column->addWidget(control);
    host.resize(c.hostWidth, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(control->cell(i)->width(), c.cellWidth) << c.hostWidth;
      EXPECT_EQ(control->cell(i)->height(), 30);
    }
    // QRect::right() is the last pixel inside the cell, hence the extra 1: with 100-pixel cells,
    // 102 - 99 - 1 = 2.
    EXPECT_EQ(control->cell(1)->x() - control->cell(0)->geometry().right() - 1, 2);
  }
}

}  // namespace
