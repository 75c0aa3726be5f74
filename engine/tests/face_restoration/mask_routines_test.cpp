// The paste-back's mask routines: the linear minimum filter, the square erosion and the byte-mask warp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "face_restoration/codeformer_logic.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The minimum of each clipped window, computed the slow way.
std::vector<float> brute_min_filter(const std::vector<float>& v, size_t r) {
  // Serves as the reference for the fast filter. NaN entries are passed over, and a window of
  // nothing but NaN stays NaN because best starts as NaN.
  std::vector<float> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    float best = kNaN;
    // i - r is computed only when i >= r, since size_t would wrap below zero; the upper end is
    // held at the last index.
    for (size_t j = i >= r ? i - r : 0; j <= std::min(v.size() - 1, i + r); ++j)
      if (std::isnan(best) || v[j] < best) best = std::isnan(v[j]) ? best : v[j];
    out[i] = best;
  }
  return out;
}

TEST(MinFilter1d, TakesTheMinimumOfEachClippedWindow) {
  struct Case {
    std::vector<float> values;
    size_t radius;
    std::vector<float> expected;
  };
  // Windows shrink at the ends instead of reading padding, so radius 10 on three values gives the
  // overall minimum everywhere. In {1, NaN, 5, 0.5} with radius 1, the window around 5 holds NaN,
  // 5 and 0.5 and yields 0.5: a NaN neither wins nor spreads.
  const std::vector<Case> cases{
      {{5, 1, 7, 3, 9, 8}, 1, {1, 1, 1, 3, 3, 8}},
      {{4, 6, 2, 9}, 1, {4, 2, 2, 2}},
      {{4, 6, 2, 9}, 0, {4, 6, 2, 9}},
      {{}, 3, {}},
      {{3, 1, 2}, 10, {1, 1, 1}},
      {{1, kNaN, 5, 0.5f}, 1, {1, 1, 0.5f, 0.5f}},
      {{kNaN, 2, kNaN}, 1, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values) + " r=" + std::to_string(c.radius));
    EXPECT_EQ(min_filter_1d(c.values, c.radius), c.expected);
  }
}

TEST(MinFilter1d, AgreesWithTheDirectMinimumForEveryRadiusAndLength) {
  std::vector<float> values(97);
  // Puts a NaN at each fifth index, starting with 0, so the line of length 1 consists of a NaN
  // alone.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i * 37) % 23) - (i % 5 == 0 ? kNaN : 0);
  for (size_t n : {1u, 2u, 7u, 50u, 97u}) {
    const std::vector<float> line(values.begin(), values.begin() + static_cast<long>(n));
    // The radii go past the length of the shorter lines, where a window covers the whole line and
    // both ends are clipped at once.
    for (size_t r : {1u, 2u, 3u, 5u, 24u, 60u}) {
      SCOPED_TRACE("n=" + std::to_string(n) + " r=" + std::to_string(r));
      const auto fast = min_filter_1d(line, r);
      const auto slow = brute_min_filter(line, r);
      // NaN is unequal to itself, so two NaN results need a test of their own to count as
      // agreement.
      for (size_t i = 0; i < n; ++i) EXPECT_TRUE(fast[i] == slow[i] || (std::isnan(fast[i]) && std::isnan(slow[i])));
    }
  }
}

FloatGrid block_mask(size_t side, size_t top, size_t left, size_t block) {
  FloatGrid mask(side, side);
  for (size_t y = top; y < top + block; ++y)
    for (size_t x = left; x < left + block; ++x) mask.at(y, x) = 1.0f;
  return mask;
}

// The radius is size / 2 in whole numbers: 0 and 1 change nothing, 2 and 3 take one cell off each
// side, 4 takes two. The 5 × 5 block at (2, 2) thus shrinks to 3 × 3 at (3, 3) and then to the
// single cell (4, 4).
TEST(ErodeMask, WindowSizesGiveRadiusHalfTheSize) {
  const FloatGrid mask = block_mask(9, 2, 2, 5);
  EXPECT_EQ(erode_mask(mask, 0).values, mask.values);
  EXPECT_EQ(erode_mask(mask, 1).values, mask.values);
  EXPECT_EQ(erode_mask(mask, 2).values, block_mask(9, 3, 3, 3).values);
  EXPECT_EQ(erode_mask(mask, 3).values, block_mask(9, 3, 3, 3).values);
  EXPECT_EQ(erode_mask(mask, 4).values, block_mask(9, 4, 4, 1).values);
}

TEST(ErodeMask, IsTheWindowMinimumClippedToTheMaskOnAnUnevenShape) {
  // Rows and columns differ in number, so a mix-up of the two passes would show.
  FloatGrid mask(6, 11);
  for (size_t i = 0; i < mask.values.size(); ++i) mask.values[i] = static_cast<float>((i * 7919) % 13) / 13.0f;
  const FloatGrid eroded = erode_mask(mask, 5);
  for (size_t y = 0; y < mask.rows; ++y) {
    for (size_t x = 0; x < mask.cols; ++x) {
      // 1.0 is a valid start for the minimum because the mask values go no higher than 12 / 13.
      float expected = 1.0f;
      for (size_t v = y >= 2 ? y - 2 : 0; v <= std::min<size_t>(mask.rows - 1, y + 2); ++v)
        for (size_t u = x >= 2 ? x - 2 : 0; u <= std::min<size_t>(mask.cols - 1, x + 2); ++u)
          expected = std::min(expected, mask.at(v, u));
      EXPECT_EQ(eroded.at(y, x), expected) << y << "," << x;
    }
  }
  // A mask without rows has no window to evaluate and must come back empty.
  EXPECT_TRUE(erode_mask(FloatGrid(0, 4), 3).empty());
}

TEST(WarpMaskToRoi, AFullMaskReachesAllButTheLastRowAndColumn) {
  constexpr uint32_t kSide = 16;
  const ByteMask full{kSide, kSide, std::vector<uint8_t>(kSide * kSide, 255)};
  // The matrix is the identity, and the size arguments are width first, then height: 18 columns
  // and 17 rows, larger than the mask so that the outside is covered too.
  const FloatGrid warped = warp_mask_to_roi(full, {1, 0, 0, 0, 1, 0}, kSide + 2, kSide + 1);
  ASSERT_EQ(warped.rows, kSide + 1);
  ASSERT_EQ(warped.cols, kSide + 2);
  // A bilinear sample needs a neighbour to the right and below. Column 15 and row 15 have none
  // inside the mask, so they give 0 even though the mask is 255 there.
  for (uint32_t y = 0; y < warped.rows; ++y)
    for (uint32_t x = 0; x < warped.cols; ++x)
      EXPECT_EQ(warped.at(y, x), x < kSide - 1 && y < kSide - 1 ? 1.0f : 0.0f) << x << "," << y;
}

TEST(WarpMaskToRoi, SamplesBilinearlyAndFillsOutsideWithZero) {
  // A ramp 0, 51, 102, ... along x: half a pixel to the right gives the midpoints, truncated.
  ByteMask ramp{6, 3, {}};
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 6; ++x) ramp.bytes.push_back(static_cast<uint8_t>(51 * x));
  // The matrix takes a target pixel to its place in the mask: x = 0 reads at 0.5, between 0 and
  // 51, which is 25.5 and is cut to 25. x = 3 reads between 153 and 204, 178.5 cut to 178. x = 5
  // reads at 5.5, whose right neighbour is outside, so it is 0.
  const FloatGrid shifted = warp_mask_to_roi(ramp, {1, 0, 0.5f, 0, 1, 0}, 6, 2);
  EXPECT_FLOAT_EQ(shifted.at(0, 0), 25.0f / 255.0f);
  EXPECT_FLOAT_EQ(shifted.at(1, 3), 178.0f / 255.0f);
  EXPECT_EQ(shifted.at(0, 5), 0.0f);
  // With the opposite shift x = 0 reads at -0.5. Cutting towards zero would pick column 0 and
  // treat the place as inside, so the floor matters here; x = 1 reads at 0.5 and gives 25 again.
  const FloatGrid left = warp_mask_to_roi(ramp, {1, 0, -0.5f, 0, 1, 0}, 3, 1);
  EXPECT_EQ(left.at(0, 0), 0.0f);  // −0.5 floors to −1
  EXPECT_FLOAT_EQ(left.at(0, 1), 25.0f / 255.0f);
}

}  // namespace
}  // namespace engine
