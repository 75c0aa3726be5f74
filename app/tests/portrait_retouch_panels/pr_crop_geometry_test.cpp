// The crop tool's maths: the fit of a straightened photo, aspect presets, typed sizes and quarter turns.
#include <gtest/gtest.h>

#include <QString>

#include "portrait_retouch/page/pr_crop_geometry.h"

namespace {

// A 4:3 photo. Its unequal sides make a mix-up of width and height show in every expected number
// that uses it.
constexpr PrPixelSize kLandscape{4000, 3000};

// Sets the four edges as fractions of the photo (0 to 1) and leaves angle, turns and flips at the
// defaults of PrCropValues.
PrCropValues rect(double left, double top, double right, double bottom) {
  PrCropValues crop;
  crop.left = left;
  crop.top = top;
  crop.right = right;
  crop.bottom = bottom;
  return crop;
}

// The tolerance is 1e-6 because the irrational fits are written out to only six decimals.
void expectRect(const PrCropValues& crop, double left, double top, double right, double bottom) {
  EXPECT_NEAR(crop.left, left, 1e-6);
  EXPECT_NEAR(crop.top, top, 1e-6);
  EXPECT_NEAR(crop.right, right, 1e-6);
  EXPECT_NEAR(crop.bottom, bottom, 1e-6);
}

// Starts from an off-centre rectangle on purpose: a centred result proves the fit ignores the old
// rectangle, and getting 0.3, 0.1, 0.5, 0.9 back proves that nothing was fitted.
PrCropValues atAngle(double angle, PrPixelSize size) {
  PrCropValues crop = rect(0.3, 0.1, 0.5, 0.9);
  crop.angle = angle;
  return prAutoFitForAngle(crop, size);
}

TEST(PrCropFitTest, TheLargestCentredRectangleInsideTheRotatedPhoto) {
  // The fit scales both sides by k = 3000 / (4000 sin 45 + 3000 cos 45) = 0.606092 and centres the
  // result, so left is (1 - k) / 2 = 0.196954.
  const PrCropValues fitted = atAngle(45, kLandscape);
  expectRect(fitted, 0.196954, 0.196954, 0.803046, 0.803046);
  // 0.606092 * 4000 is 2424.37 and 0.606092 * 3000 is 1818.27; the sizes come out as whole pixels.
  EXPECT_EQ(prCropPixelSize(fitted, kLandscape).width, 2424);
  EXPECT_EQ(prCropPixelSize(fitted, kLandscape).height, 1818);
  // The sign of the angle doesn't matter, and 170 degrees fits like 10 because a rectangle looks
  // the same after half a turn.
  for (double angle : {10.0, -10.0, 170.0}) expectRect(atAngle(angle, kLandscape), 0.08893, 0.08893, 0.91107, 0.91107);
  // On its side the 4000 pixel width has to fit into 3000, hence 3000 / 4000.
  EXPECT_NEAR(prFitScaleForAngle(90, kLandscape), 0.75, 1e-12);
  EXPECT_NEAR(prFitScaleForAngle(45, {3000, 3000}), 0.707107, 1e-6);
  // The overlay may hand over 120 degrees: the fit uses 60.
  EXPECT_DOUBLE_EQ(prFitScaleForAngle(120, kLandscape), prFitScaleForAngle(60, kLandscape));
}

TEST(PrCropFitTest, AngleZeroIsTheWholePhotoAndAnUnknownSizeChangesNothing) {
  const PrCropValues whole = atAngle(0, kLandscape);
  expectRect(whole, 0, 0, 1, 1);
  EXPECT_FALSE(prIsCropRectModified(whole));
  EXPECT_FALSE(prIsTransformModified(whole));
  // A photo size of zero leaves nothing to compute a fit from, so the rectangle comes back as it
  // was, even with a real angle.
  expectRect(atAngle(30, {0, 0}), 0.3, 0.1, 0.5, 0.9);
}

TEST(PrCropRatioTest, PresetsGiveTheLargestRectanglePushedInside) {
  // At full width 16:9 needs 4000 * 9 / 16 = 2250 of 3000 rows, or 0.75 of the height, which
  // leaves 0.125 above and below.
  expectRect(prApplyCropRatio(rect(0, 0, 1, 1), *prCropAspectRatio(PrCropAspectPreset::Ratio16x9), kLandscape), 0,
             0.125, 1, 0.875);
  expectRect(prApplyCropRatio(rect(0, 0, 1, 1), 1.0, {3000, 4000}), 0, 0.125, 1, 0.875);
  // The square is 3000 pixels, 0.75 of the width. Centred on the old middle of 0.8 it would span
  // 0.425 to 1.175, so it is shifted left to end at 1 instead of being shrunk.
  expectRect(prApplyCropRatio(rect(0.6, 0.2, 1, 0.8), 1.0, kLandscape), 0.25, 0, 1, 1);
}

TEST(PrCropRatioTest, PresetTableAndTheLockedRatio) {
  EXPECT_EQ(prCropAspectLabel(PrCropAspectPreset::Original), QStringLiteral("原始尺寸"));
  EXPECT_EQ(prCropAspectLabel(PrCropAspectPreset::Ratio4x5), QStringLiteral("4:5"));
  EXPECT_FALSE(prCropAspectRatio(PrCropAspectPreset::Free).has_value());
  EXPECT_DOUBLE_EQ(*prCropAspectRatio(PrCropAspectPreset::Ratio9x16), 0.5625);
  // An open lock wins over the preset: no ratio, even though 1x1 has one.
  EXPECT_FALSE(prLockedRatio(false, PrCropAspectPreset::Ratio1x1, {100, 50}).has_value());
  EXPECT_DOUBLE_EQ(*prLockedRatio(true, PrCropAspectPreset::Ratio3x2, {100, 50}), 1.5);
  // Original takes its ratio from the size passed in, here the pixels of the current rectangle,
  // while a numeric preset such as 3x2 above ignores that size.
  EXPECT_DOUBLE_EQ(*prLockedRatio(true, PrCropAspectPreset::Original, {3200, 1800}), 3200.0 / 1800.0);
  // Free also falls back on the size, so a zero size has to give no ratio instead of a division by
  // zero.
  EXPECT_FALSE(prLockedRatio(true, PrCropAspectPreset::Free, {0, 0}).has_value());
}

TEST(PrCropTypedSizeTest, WidthKeepsTheLeftEdgeAndTheLockedRatio) {
  const PrCropValues start = rect(0.1, 0.2, 0.9, 0.8);
  // The start covers 0.8 * 4000 by 0.6 * 3000, that is 3200 x 1800, so the locked ratio is 16:9.
  const auto ratio = prLockedRatio(true, PrCropAspectPreset::Original, prCropPixelSize(start, kLandscape));
  // 2000 / 4000 puts the right edge at 0.1 + 0.5; the height becomes 2000 * 9 / 16 = 1125 pixels,
  // 0.375 of the photo, below the fixed top edge.
  const PrCropValues typed = prApplyTypedWidth(start, 2000, ratio, kLandscape);
  expectRect(typed, 0.1, 0.2, 0.6, 0.575);
  EXPECT_EQ(prCropPixelSize(typed, kLandscape).width, 2000);
  EXPECT_EQ(prCropPixelSize(typed, kLandscape).height, 1125);
  // Above the photo's width: the right edge stops at 1, the height follows the 4000 pixels asked for.
  const PrCropValues wide = prApplyTypedWidth(start, 5000, ratio, kLandscape);
  EXPECT_DOUBLE_EQ(wide.right, 1.0);
  EXPECT_EQ(prCropPixelSize(wide, kLandscape).width, 3600);
  // 4000 * 9 / 16 is 2250 pixels, so bottom is 0.2 + 0.75 = 0.95. With the width cut to 3600 the
  // result no longer has the locked ratio.
  EXPECT_NEAR(wide.bottom, std::min(0.2 + 4000 / *ratio / 3000, 1.0), 1e-12);
  const PrCropValues free = prApplyTypedWidth(start, 2000, std::nullopt, kLandscape);
  expectRect(free, 0.1, 0.2, 0.6, 0.8);
  // The typed height mirrors this: 1500 / 3000 gives bottom 0.7, and ratio 1 makes the width 1500
  // / 4000 = 0.375.
  const PrCropValues tall = prApplyTypedHeight(start, 1500, 1.0, kLandscape);
  expectRect(tall, 0.1, 0.2, 0.475, 0.7);
}

TEST(PrCropTypedSizeTest, OnlyWholeNumbersFromOneAreAccepted) {
  EXPECT_EQ(prParsePixelSize(QStringLiteral("2000")), 2000);
  EXPECT_EQ(prParsePixelSize(QStringLiteral(" 12 ")), 12);
  // The last entry is all digits but too large for an integer, so it must be refused like the
  // malformed ones.
  for (const char* text : {"0", "", "  ", "-5", "12a", "1.5", "abc", "99999999999999999999999"}) {
    EXPECT_FALSE(prParsePixelSize(QString::fromUtf8(text)).has_value()) << text;
  }
}

TEST(PrCropTurnTest, QuarterTurnsSwapTheSizeAndResetTheRectangle) {
  PrCropValues crop = rect(0.1, 0.2, 0.9, 0.8);
  crop.angle = 12.5;
  // The turn drops the rectangle for the whole photo but keeps the fine angle, which is stored
  // apart from the quarter turns.
  const PrCropValues turned = prTurnQuarter(crop, 1);
  EXPECT_EQ(turned.rotation90, 1);
  expectRect(turned, 0, 0, 1, 1);
  EXPECT_DOUBLE_EQ(turned.angle, 12.5);
  // Pixel sizes need the photo's size after the turn; an odd number of turns swaps 4000 x 3000 to
  // 3000 x 4000.
  const PrPixelSize effective = prEffectiveSize(4000, 3000, turned.rotation90);
  EXPECT_EQ(prCropPixelSize(turned, effective).width, 3000);
  EXPECT_EQ(prCropPixelSize(turned, effective).height, 4000);
  PrCropValues round = crop;
  for (int i = 0; i < 4; ++i) round = prTurnQuarter(round, 1);
  EXPECT_EQ(round.rotation90, 0);
  // The count stays within 0 to 3 in both directions, so one turn back from 0 is 3, not -1.
  EXPECT_EQ(prTurnQuarter(crop, -1).rotation90, 3);
  EXPECT_TRUE(prIsTransformModified(turned));
  EXPECT_DOUBLE_EQ(prRoundAngle(12.345678), 12.35);
  // 0.500125 * 3000 is 1500.375, which must not count as an extra pixel.
  EXPECT_EQ(prCropPixelSize(rect(0, 0, 0.5001250, 1), {3000, 2}).width, 1500);
}

}  // namespace
