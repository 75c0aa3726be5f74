// Hue wheels: pointer position to hue and saturation, hue to colour.
#include <gtest/gtest.h>

#include "portrait_retouch/page/pr_wheel_math.h"

namespace {

// Checks the conversions between a position on a square wheel, a hue in degrees and a colour, all
// without a widget. The wheels are 180 px wide, so the centre is (90, 90) and the radius 90. Hue
// to colour is compared exactly, while results that pass through trigonometry get a small
// tolerance.
TEST(PrHueToColorTest, SectorsAndRounding) {
  struct Case {
    double hue;
    QColor colour;
  };
  // Hue 90 gives red 127.5, rounded up to 128. Hues outside the circle wrap: -30 is 330 and 390 is
  // 30.
  const Case cases[] = {
      {0, QColor(255, 0, 0)},     {90, QColor(128, 255, 0)}, {180, QColor(0, 255, 255)},
      {240, QColor(0, 0, 255)},   {300, QColor(255, 0, 255)}, {-30, QColor(255, 0, 128)},
      {390, QColor(255, 128, 0)}, {360, QColor(255, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(prHueToColor(c.hue), c.colour) << c.hue;
}

TEST(PrWheelHueTest, TopIsZeroGrowingClockwiseAndTheCentreIsNinety) {
  struct Case {
    QPointF position;
    double hue;
  };
  const Case cases[] = {{{90, 0}, 0}, {{180, 90}, 90}, {{90, 180}, 180}, {{0, 90}, 270}, {{90, 90}, 90}};
  for (const Case& c : cases) EXPECT_NEAR(prWheelHueAt(c.position, 180), c.hue, 1e-9) << c.position.x();
  // Just left of the top the hue is just below 360, never 360 itself.
  const double nearTop = prWheelHueAt(QPointF(90 - 1e-13, 0), 180);
  EXPECT_GE(nearTop, 0.0);
  EXPECT_LT(nearTop, 360.0);
}

TEST(PrGradingWheelPickTest, SaturationReachesOneAtEightyFivePercentAndStays) {
  // Full saturation is reached at 0.85 * 90 = 76.5 px from the centre, and half of that distance
  // gives 0.5.
  const PrWheelPick above = prGradingWheelPickAt(QPointF(90, 90 - 0.85 * 90), 180);
  EXPECT_NEAR(above.hue, 0, 1e-9);
  EXPECT_NEAR(above.saturation, 1, 1e-9);
  const PrWheelPick left = prGradingWheelPickAt(QPointF(90 - 0.425 * 90, 90), 180);
  EXPECT_NEAR(left.hue, 270, 1e-9);
  EXPECT_NEAR(left.saturation, 0.5, 1e-9);
  const PrWheelPick far = prGradingWheelPickAt(QPointF(5000, 90), 180);
  EXPECT_NEAR(far.hue, 90, 1e-9);
  EXPECT_DOUBLE_EQ(far.saturation, 1.0);
  const PrWheelPick centre = prGradingWheelPickAt(QPointF(90, 90), 180);
  EXPECT_DOUBLE_EQ(centre.hue, 90.0);
  EXPECT_DOUBLE_EQ(centre.saturation, 0.0);
}

}  // namespace
