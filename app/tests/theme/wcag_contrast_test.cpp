/*
 * Checks the contrast helpers against fixed numbers, so that a theme test built on them can be
 * trusted to fail because of its colours and not because of the arithmetic.
 */
#include <gtest/gtest.h>

#include "wcag_contrast.h"

namespace theme_test {
namespace {

struct LuminanceCase {
  QColor colour;
  double luminance;
};

TEST(WcagContrastTest, RelativeLuminanceWeighsTheLinearPrimaries) {
  const LuminanceCase cases[] = {
      {Qt::black, 0.0},
      {Qt::white, 1.0},
      {QColor(255, 0, 0), 0.2126},
      {QColor(0, 255, 0), 0.7152},
      {QColor(0, 0, 255), 0.0722},
      // Mid grey is far darker than half in linear light.
      {QColor(128, 128, 128), 0.2158605},
      // Below the threshold the component is linear: 10 / 255 / 12.92.
      {QColor(10, 10, 10), 0.0030353},
  };
  // The three weights add up to 1, so a grey's luminance is simply the linear value of its one
  // component: 128 / 255 = 0.50196 becomes 0.21586.
  for (const LuminanceCase& c : cases) {
    EXPECT_NEAR(relativeLuminance(c.colour), c.luminance, 1e-6) << c.colour.name().toStdString();
  }
}

struct RatioCase {
  QColor first;
  QColor second;
  double ratio;
};

TEST(WcagContrastTest, ContrastRatioOfKnownPairs) {
  const RatioCase cases[] = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::black, 21.0},
      {Qt::white, Qt::white, 1.0},
      {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), 1.0},
      // The familiar edge of 4.5:1 on white: #767676 passes, #777777 does not.
      {QColor(0x76, 0x76, 0x76), Qt::white, 4.5422},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.4781},
      {QColor(0xFF, 0x00, 0x00), Qt::white, 3.9985},
  };
  for (const RatioCase& c : cases) {
    // The tolerance is far below the gap of about 0.064 between #767676 and #777777, so the two
    // greys cannot pass for each other.
    EXPECT_NEAR(contrastRatio(c.first, c.second), c.ratio, 1e-3)
        << c.first.name().toStdString() << " on " << c.second.name().toStdString();
  }
}

TEST(WcagContrastTest, BlendingPaintsTheAlphaOverTheBackground) {
  EXPECT_EQ(blendedOver(QColor(255, 255, 255, 255), QColor(16, 16, 18)), QColor(255, 255, 255));
  EXPECT_EQ(blendedOver(QColor(255, 255, 255, 0), QColor(16, 16, 18)), QColor(16, 16, 18));
  const QColor half = blendedOver(QColor(255, 255, 255, 128), Qt::black);
  EXPECT_NEAR(half.red(), 128, 1);
  // The blend is built without an alpha, so it is opaque however transparent the top colour was.
  EXPECT_EQ(half.alpha(), 255);
}

}  // namespace
}  // namespace theme_test
