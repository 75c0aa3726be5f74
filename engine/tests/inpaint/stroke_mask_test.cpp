/*
 * Checks how brush strokes become a mask of 0 and 255 and how that mask is widened. Strokes are
 * lists of x, y values with a radius and an erase flag, drawn in order onto an empty mask. The
 * last test fixes the dilation radius and feather length for several photo sizes.
 */
#include "inpaint/stroke_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

using bridge::InpaintStroke;

size_t marked(const std::vector<uint8_t>& mask) {
  return static_cast<size_t>(std::ranges::count_if(mask, [](uint8_t v) { return v != 0; }));
}

TEST(StrokeMask, ASmallRadiusCountsAsOneAndMarksTheCentreAndItsFourNeighbours) {
  const auto mask = build_stroke_mask({{{10, 10}, 0.4f, false}}, 20, 20);
  EXPECT_EQ(marked(mask), 5u);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}}) {
    EXPECT_EQ(mask[y * 20 + x], 255) << x << "," << y;
  }
  // Not-a-number is treated like a too small radius and gives the same five pixels: at radius 1
  // the diagonals, 1.41 away, stay out.
  EXPECT_EQ(marked(build_stroke_mask({{{10, 10}, std::numeric_limits<float>::quiet_NaN(), false}}, 20, 20)), 5u);
}

TEST(StrokeMask, StrokesApplyInOrderAndAOneValueStrokeMarksNothing) {
  const InpaintStroke paint{{5, 5, 15, 5}, 3, false};
  const InpaintStroke erase{{5, 5, 15, 5}, 3, true};
  EXPECT_EQ(marked(build_stroke_mask({{{10}, 4, false}}, 20, 20)), 0u);
  EXPECT_EQ(marked(build_stroke_mask({paint, erase}, 20, 20)), 0u);
  // Erasing an empty mask has no effect, so reversing the order leaves the whole painted line.
  const auto erased_first = build_stroke_mask({erase, paint}, 20, 20);
  EXPECT_EQ(erased_first, build_stroke_mask({paint}, 20, 20));
  EXPECT_GT(marked(erased_first), 30u);
}

TEST(StrokeMask, DiscsPastTheLeftEdgeMarkOnlyWhatReachesIntoThePhoto) {
  const auto near = build_stroke_mask({{{-5, 10}, 8, false}}, 30, 20);
  for (uint32_t y = 0; y < 20; ++y) {
    for (uint32_t x = 4; x < 30; ++x) EXPECT_EQ(near[y * 30 + x], 0) << x << "," << y;
  }
  std::vector<uint32_t> columns;
  for (uint32_t x = 0; x < 30; ++x) {
    if (near[10 * 30 + x] != 0) columns.push_back(x);
  }
  // The disc reaches from its centre at -5 to -5 + 8 = 3.
  EXPECT_EQ(columns, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(marked(build_stroke_mask({{{-20, 10}, 8, false}}, 30, 20)), 0u);
}

TEST(StrokeMask, DilationWidensBySquareClippedAtTheEdges) {
  std::vector<uint8_t> mask(10 * 6, 0);
  mask[2 * 10 + 0] = 128;  // counts as set
  mask[4 * 10 + 7] = 127;  // does not
  const auto dilated = dilate_square(mask, 10, 6, 2);
  std::vector<uint8_t> expected(10 * 6, 0);
  // The set pixel (0, 2) grows by 2 each way to rows 0 to 4 and columns -2 to 2, of which 0 to 2
  // exist.
  for (uint32_t y = 0; y <= 4; ++y) {
    for (uint32_t x = 0; x <= 2; ++x) expected[y * 10 + x] = 255;
  }
  EXPECT_EQ(dilated, expected);
}

struct SizeCase {
  uint32_t width, height, dilation, feather;
};

TEST(StrokeMask, DilationAndFeatherFollowTheShorterSide) {
  // The expected values fit 0.8% of the shorter side for dilation, held between 3 and 24, and 1.5%
  // for feathering with a minimum of 5. A side of 500 gives 4 and 7.5, rounded to 8; 4000 would
  // give a dilation of 32 and is capped.
  for (const auto& c : std::vector<SizeCase>{{300, 200, 3, 5}, {4000, 3000, 24, 45}, {6000, 4000, 24, 60},
                                              {1000, 500, 4, 8}, {10, 10, 3, 5}}) {
    EXPECT_EQ(mask_dilation_radius(c.width, c.height), c.dilation) << c.width << "x" << c.height;
    EXPECT_EQ(feather_length(c.width, c.height), c.feather) << c.width << "x" << c.height;
  }
  EXPECT_FLOAT_EQ(edge_alpha_floor(5), 0.98f);
  EXPECT_FLOAT_EQ(edge_alpha_floor(45), 0.98f);
}

}  // namespace
}  // namespace engine
