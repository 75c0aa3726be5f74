// The size rules of the JPEG paths: fitting into a square, the DCT scale, byte qualities, rectangles moved
// onto a decoded image.
#include "image/jpeg/jpeg_size_rules.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FitWithinMaxSide, ScalesTheLongSideToTheTargetAndRoundsTheOther) {
  struct Case {
    uint32_t width, height, max_side;
    PixelSize fitted;
  };
  const Case cases[] = {
      {3, 1000, 10, {1, 10}},                                           // 0.03 rounds to 0 and is raised to 1
      {4000, 6000, 1000, {667, 1000}}, {6000, 4000, 400, {400, 267}},   // 266.67
      {6000, 3375, 400, {400, 225}},   {1000, 500, 2000, {1000, 500}},  // never enlarged
      {400, 400, 400, {400, 400}},     {8, 5, 4, {4, 3}},               // 2.5 rounds half away from zero
      {1000, 3, 10, {10, 1}},          {7, 5, 0, {1, 1}},               // a max side of 0 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " in " << c.max_side);
    EXPECT_EQ(fit_within_max_side(c.width, c.height, c.max_side), c.fitted);
  }
}

TEST(ScalingDenominator, IsTheLargestReductionThatKeepsTheTarget) {
  struct Case {
    uint32_t long_side, target, denominator;
  };
  const Case cases[] = {
      {6000, 400, 8},   {6000, 1000, 4},  {6000, 2000, 2},  {6000, 3001, 1},  {6000, 750, 8},
      {6000, 751, 4},   {100, 400, 1},    {6001, 751, 8},  // ceil(6001 / 8) = 751
      {16383, 8192, 2}, {16382, 8192, 1}, {65535, 8192, 8}, {65535, 8193, 4}, {6000, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.long_side << " for " << c.target);
    EXPECT_EQ(scaling_denominator(c.long_side, c.target), c.denominator);
  }
}

TEST(JpegQualityFromByte, ClampsToOneToHundred) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 1}, {1, 1}, {85, 85}, {100, 100}, {101, 100}, {255, 100}};
  for (const auto& [given, used] : cases) EXPECT_EQ(jpeg_quality_from_byte(given), used) << int{given};
}

TEST(ScaleRectToDecoded, FloorsTheStartCeilsTheSizeAndStaysInside) {
  struct Case {
    PixelRect rect;
    PixelSize logical, decoded;
    PixelRect scaled;
  };
  const Case cases[] = {
      {{10, 20, 50, 40}, {300, 200}, {300, 200}, {10, 20, 50, 40}},
      {{100, 50, 300, 200}, {1000, 700}, {500, 350}, {50, 25, 150, 100}},
      {{3, 3, 3, 3}, {10, 10}, {4, 4}, {1, 1, 2, 2}},        // 1.2 floors, 1.2 ceils
      {{9, 9, 5, 5}, {10, 10}, {5, 5}, {4, 4, 1, 1}},        // kept inside
      {{0, 0, 1, 1}, {1000, 1000}, {10, 10}, {0, 0, 1, 1}},  // at least one pixel
      {{5, 5, 5, 5}, {0, 0}, {20, 20}, {19, 19, 1, 1}},      // logical 0 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height);
    const PixelRect scaled = scale_rect_to_decoded(c.rect, c.logical, c.decoded);
    EXPECT_EQ(scaled, c.scaled) << scaled.x << "," << scaled.y << " " << scaled.width << "x" << scaled.height;
  }
}

}  // namespace
}  // namespace engine
