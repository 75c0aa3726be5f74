// The brush's coverage, its stamps and their cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"

namespace {

TEST(OgpBrushStampTest, CoverageFallsLinearlyFromTheHardCoreToTheRim) {
  struct Case {
    double distance, radius, hardness, coverage;
  };
  // With radius 10 and hardness 0.5 the core ends at 5, so distance 9 gives (10 - 9) / (10 - 5) =
  // 0.2. Hardness is limited to 0 to 1, so -2 acts as 0 and 3 as 1, and a radius of zero or less
  // covers nothing.
  const std::vector<Case> cases{
      {0, 10, 0.5, 1},      {5, 10, 0.5, 1},     {7.5, 10, 0.5, 0.5}, {9, 10, 0.5, 0.2},
      {10, 10, 0.5, 0},     {12, 10, 0.5, 0},    {9.9, 10, 1, 1},     {9.9, 10, 0.99, 1},
      {5, 10, 0, 0.5},      {5, 10, -2, 0.5},    {7.5, 10, 3, 1},     {0, 0, 0.5, 0},
      {0, -4, 0.5, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ogpPsBrushCoverage(c.distance, c.radius, c.hardness), c.coverage, 1e-12)
        << "d " << c.distance << " r " << c.radius << " h " << c.hardness;
}

TEST(OgpBrushStampTest, StampSidesCoverTheRadiusWithinTheirLimits) {
  // The side is twice the radius rounded up, plus one for the centre pixel: 1.2 becomes 2 and
  // gives 5. It stays between 3 and 8191, even for a radius far beyond the range of an int.
  const std::vector<std::pair<double, int>> cases{{0.4, 3}, {0, 3}, {-5, 3}, {1, 3}, {1.2, 5},
                                                  {10, 21}, {5000, 8191}, {1e300, 8191}};
  for (const auto& [radius, side] : cases) EXPECT_EQ(ogpBrushStampSide(radius), side) << radius;
}

TEST(OgpBrushStampTest, StampPixelsAreWhiteWithTheCoverageAtEachPixelCentreAsAlpha) {
  const QByteArray pixels = ogpBrushStampPixels(4, 0.5);
  const int side = 9;
  ASSERT_EQ(pixels.size(), side * side * 4);
  // Four bytes per pixel, alpha last. The cast to uchar matters because a plain char may be signed
  // and would turn 255 into -1.
  const auto alpha = [&](int row, int column) { return int(uchar(pixels[(row * side + column) * 4 + 3])); };
  for (int i = 0; i < side * side; ++i)
    for (int channel = 0; channel < 3; ++channel) ASSERT_EQ(uchar(pixels[i * 4 + channel]), 255);
  EXPECT_EQ(alpha(4, 4), 255);  // the centre pixel lies at distance 0
  EXPECT_EQ(alpha(0, 0), 0);
  // Column 7: distance 3 from the centre, in the soft band from 2 to 4.
  EXPECT_EQ(alpha(4, 7), int(std::round(0.5 * 255)));
  // A quarter turn must leave the stamp unchanged: row 4, column 7 is compared with row 7, column
  // 4.
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column) EXPECT_EQ(alpha(row, column), alpha(column, side - 1 - row));
}

TEST(OgpBrushStampTest, TheDecodedStampIsPremultipliedWhite) {
  const QImage stamp = ogpDecodeBrushStamp(4, 0.5);
  ASSERT_EQ(stamp.size(), QSize(9, 9));
  EXPECT_EQ(stamp.format(), QImage::Format_ARGB32_Premultiplied);
  // QImage takes x before y, so this is row 4, column 7 of the raw stamp above. Half of 255 is
  // 127.5, which rounds to 128.
  const QRgb soft = stamp.pixel(7, 4);
  EXPECT_EQ(qAlpha(soft), 128);
  EXPECT_EQ(qRed(soft), 128);  // premultiplied: white at half coverage stores half its colour
  EXPECT_EQ(qAlpha(stamp.pixel(0, 0)), 0);
}

TEST(OgpBrushStampTest, TheCacheKeyHasTwoDecimalsOfRadiusAndFourOfHardness) {
  const std::vector<std::tuple<double, double, const char*>> cases{
      {12, 0.5, "12.00_0.5000"}, {3.14159, 0.123456, "3.14_0.1235"}, {512, 1, "512.00_1.0000"}};
  for (const auto& [radius, hardness, key] : cases) EXPECT_EQ(ogpBrushStampKey(radius, hardness), key);
}

TEST(OgpBrushStampTest, TheCacheMakesEachStampOnceAndKeepsKeysApart) {
  OgpBrushStampCache cache;
  const QImage first = cache.get(12, 0.5);
  // Both sizes round to the key 12.00_0.5000. Equal QImage cache keys mean the same image data, so
  // the stamp was not made again.
  EXPECT_EQ(cache.get(12.001, 0.50001).cacheKey(), first.cacheKey());  // the same key
  const QImage softer = cache.get(12, 0.25);
  EXPECT_NE(softer.cacheKey(), first.cacheKey());
  EXPECT_NE(softer, first);
  EXPECT_EQ(cache.size(), 2);
}

}  // namespace
