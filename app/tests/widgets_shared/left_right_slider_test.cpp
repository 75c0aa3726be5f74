/*
 * Builds the paired left and right slider in a real window and drives it with mouse clicks, once
 * enabled and once disabled. Host callbacks write into local variables, so each check compares
 * what the host was told with what the widgets report. The pair has to be shown and sized first,
 * because its layout depends on its width.
 */
#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/left_right_slider.h"
#include "support/manual_clock.h"

namespace {

TEST(LeftRightSlider, SidesAreClampedCentredAndResetToZero) {
  // Declared before the pair because the callbacks hold references to both variables and must not
  // outlive them.
  std::vector<double> left;
  int toggles = 0;
  auto clock = std::make_shared<ManualClock>();
  auto pair = buildLeftRightBidirectionalSlider(
      {.title = QStringLiteral("眼睛大小"), .leftValue = -3, .rightValue = 0.4,
       .onLeftChanged = [&](double v) { left.push_back(v); }, .onLinkToggle = [&] { ++toggles; }},
      clock);
  pair->resize(400, 80);
  pair->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pair.get()));
  // The given -3 lies below the range of a side and is pulled up to its lower end.
  EXPECT_EQ(pair->leftSlider()->config().value, -1);
  EXPECT_EQ(pair->leftSlider()->config().label, QStringLiteral("左"));
  EXPECT_EQ(pair->rightSlider()->config().label, QStringLiteral("右"));
  EXPECT_TRUE(pair->leftSlider()->config().bidirectional);
  EXPECT_EQ(pair->leftSlider()->width(), pair->rightSlider()->width());

  // Without a default value a double tap resets a side to 0.
  QWidget* track = pair->leftSlider()->trackArea();
  // The clock is never advanced, so both clicks fall at one clock time and count as a double tap.
  // Each click reports a value: left[0] comes from the first, left[1] is the reset.
  for (int i = 0; i < 2; ++i) QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(8, 10));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1], 0);

  QTest::mouseClick(pair->linkButton(), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(pair->linkButton()->isChecked());  // until the host says it is linked
  pair->setLinked(true);
  EXPECT_TRUE(pair->linkButton()->isChecked());
}

TEST(LeftRightSlider, NarrowOrDisabledPairs) {
  int toggles = 0;
  auto pair = buildLeftRightBidirectionalSlider({.title = QStringLiteral("t"), .disabled = true,
                                                 .onLeftChanged = [](double) {}, .onLinkToggle = [&] { ++toggles; }});
  // 199 is one pixel short of the width at which the row appears; 200 is enough.
  pair->resize(199, 80);
  pair->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pair.get()));
  EXPECT_FALSE(pair->showsRow());
  pair->resize(200, 80);
  EXPECT_TRUE(pair->showsRow());
  EXPECT_FALSE(pair->leftSlider()->config().enabled());
  QTest::mouseClick(pair->linkButton(), Qt::LeftButton);
  EXPECT_EQ(toggles, 0);
}

}  // namespace
