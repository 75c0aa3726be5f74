/*
 * Tests the box blur, Gaussian blurs and dilation of float masks against slow versions written
 * straight from the definitions. Seeded random grids give repeatable general input, while single
 * impulses expose the exact reach of a filter. The Gaussian mask blur has a direct and a transform
 * path, which are compared with each other and then, on a small grid, with the definition. Blurs
 * are compared within tolerances; dilation must match exactly, since it only selects values.
 */
#include "image/mask_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/mask_test_grids.h"

namespace engine {
namespace {

// An impulse makes the output show the filter's own footprint around (y, x).
FloatGrid mask_test_impulse(std::size_t rows, std::size_t cols, std::size_t y, std::size_t x) {
  FloatGrid grid(rows, cols);
  grid.at(y, x) = 1.0f;
  return grid;
}

// A failed ASSERT leaves only this helper, so a mismatch reports its first position and the
// calling test carries on with its next case.
void expect_grids_near(const FloatGrid& actual, const FloatGrid& expected, float tolerance) {
  ASSERT_EQ(actual.rows, expected.rows);
  ASSERT_EQ(actual.cols, expected.cols);
  for (std::size_t y = 0; y < actual.rows; ++y)
    for (std::size_t x = 0; x < actual.cols; ++x)
      ASSERT_NEAR(actual.at(y, x), expected.at(y, x), tolerance) << "at row " << y << ", column " << x;
}

// Box mean written from its definition: the mean of the in-range samples of the window.
FloatGrid reference_box_pass(const FloatGrid& in, std::size_t radius, bool alongRows) {
  FloatGrid out(in.rows, in.cols);
  for (std::size_t y = 0; y < in.rows; ++y)
    for (std::size_t x = 0; x < in.cols; ++x) {
      const std::size_t i = alongRows ? x : y;
      const std::size_t n = alongRows ? in.cols : in.rows;
      double sum = 0.0;
      std::size_t count = 0;
      // The window shrinks at the borders and the divisor shrinks with it: i = 1 with radius 2 in
      // 9 samples covers 0 to 3 and divides by 4. The comparison before the subtraction keeps the
      // unsigned index from wrapping.
      for (std::size_t j = i > radius ? i - radius : 0; j <= std::min(n - 1, i + radius); ++j, ++count)
        sum += alongRows ? in.at(y, j) : in.at(j, x);
      out.at(y, x) = static_cast<float>(sum / static_cast<double>(count));
    }
  return out;
}

FloatGrid reference_box_blur(FloatGrid grid, std::size_t radius) {
  // Three rounds over rows and columns let a sample travel three radii in each direction.
  for (int i = 0; i < 3; ++i) grid = reference_box_pass(reference_box_pass(grid, radius, true), radius, false);
  return grid;
}

// Two-dimensional clamped convolution with the outer product of the taps.
FloatGrid reference_clamped_blur(const FloatGrid& in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  // Indices outside the grid repeat the edge sample, unlike the box mean, which leaves them out.
  // Signed arithmetic is needed because y + a − half can be negative.
  const auto clampIndex = [](std::int64_t v, std::size_t n) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(n) - 1));
  };
  for (std::size_t y = 0; y < in.rows; ++y)
    for (std::size_t x = 0; x < in.cols; ++x) {
      double sum = 0.0;
      for (std::size_t a = 0; a < taps.size(); ++a)
        for (std::size_t b = 0; b < taps.size(); ++b) {
          const std::size_t sy = clampIndex(static_cast<std::int64_t>(y + a) - static_cast<std::int64_t>(half), in.rows);
          const std::size_t sx = clampIndex(static_cast<std::int64_t>(x + b) - static_cast<std::int64_t>(half), in.cols);
          sum += static_cast<double>(taps[a]) * taps[b] * in.at(sy, sx);
        }
      out.at(y, x) = static_cast<float>(sum);
    }
  return out;
}

TEST(MaskUtilsBoxBlur, MatchesShrinkingWindowMeansForEachSize) {
  struct Case {
    std::size_t size;
    std::size_t radius;
  };
  // The expected radius is size − 1 for these odd sizes, so size 3 averages 5 samples per pass,
  // not 3.
  for (const Case& c : {Case{3, 2}, Case{5, 4}, Case{7, 6}, Case{11, 10}}) {
    SCOPED_TRACE(c.size);
    const FloatGrid grid = mask_test_random_grid(9, 23, 7);
    expect_grids_near(box_blur_mask(grid, c.size), reference_box_blur(grid, c.radius), 1e-5f);
  }
}

TEST(MaskUtilsBoxBlur, ImpulseSpreadsOverSixRadiiPlusOneAndKeepsItsSum) {
  struct Case {
    std::size_t size;
    std::size_t side;
  };
  // The side is 6 × radius + 1: size 3 has radius 2 and spreads over 13 samples, size 11 has
  // radius 10 and spreads over 61. Centred at 50, even the widest spread stays within 20 to 80, so
  // no shrunken border window alters the sum.
  for (const Case& c : {Case{3, 13}, Case{7, 37}, Case{11, 61}}) {
    SCOPED_TRACE(c.size);
    const FloatGrid out = box_blur_mask(mask_test_impulse(101, 101, 50, 50), c.size);
    double sum = 0.0;
    const std::size_t half = c.side / 2;
    for (std::size_t y = 0; y < out.rows; ++y)
      for (std::size_t x = 0; x < out.cols; ++x) {
        sum += out.at(y, x);
        // The running sums leave float residue far below the smallest spread value on the centre lines.
        const bool inside = y + half >= 50 && y <= 50 + half && x + half >= 50 && x <= 50 + half;
        if (!inside) {
          // The lower bound below is tested only on the centre lines because corners are too
          // faint. For size 11 a corner holds (1 / 21³)² ≈ 1.2e-8, under the threshold, while the
          // end of a centre line holds about 3.9e-6.
          EXPECT_LT(std::abs(out.at(y, x)), 1e-7f) << y << "," << x;
        } else if (y == 50 || x == 50) {
          EXPECT_GT(out.at(y, x), 1e-7f) << y << "," << x;
        }
      }
    EXPECT_NEAR(sum, 1.0, 1e-5);
  }
}

TEST(MaskUtilsBoxBlur, EvenSizeSharesTheRadiusOfTheNextOddAndSizeOneCopies) {
  const FloatGrid grid = mask_test_random_grid(12, 17, 3);
  // Sizes 6 and 7 both halve to 3 in integer division, so they must give identical values.
  EXPECT_EQ(box_blur_mask(grid, 6).values, box_blur_mask(grid, 7).values);
  EXPECT_EQ(box_blur_mask(grid, 1).values, grid.values);
}

TEST(MaskUtilsBoxBlur, StridedViewReadsLikeADenseGrid) {
  const FloatGrid grid = mask_test_random_grid(8, 14, 5);
  const FloatGridView transposed(grid.values.data(), grid.cols, grid.rows, 1, static_cast<std::ptrdiff_t>(grid.cols));
  const FloatGrid fromView = box_blur_mask(transposed, 5);
  const FloatGrid direct = box_blur_mask(grid, 5);
  // Blurring the transposed view must equal transposing the blur. A tolerance is used because the
  // axes trade places, so sums may round differently.
  for (std::size_t y = 0; y < grid.rows; ++y)
    for (std::size_t x = 0; x < grid.cols; ++x) EXPECT_NEAR(fromView.at(x, y), direct.at(y, x), 1e-6f);
}

TEST(MaskUtilsGaussianBySize, MatchesTheClampedTwoDimensionalBlur) {
  for (const std::size_t size : {15u, 21u}) {
    SCOPED_TRACE(size);
    const FloatGrid grid = mask_test_random_grid(30, 26, 11);
    // The expected sigma is size / 6, that is 2.5 for 15 and 3.5 for 21.
    const std::vector<float> taps = gaussian_mask_taps(size, size / 2, static_cast<float>(size) / 6.0f);
    expect_grids_near(gaussian_blur_by_size(grid, size), reference_clamped_blur(grid, taps, size / 2), 2e-5f);
  }
}

TEST(MaskUtilsGaussianBySize, ConstantStaysConstantAndOneColumnKeepsItsRows) {
  const FloatGrid constant(20, 20, 0.37f);
  // Clamped edges always supply a full set of samples, so weights that sum to 1 return the
  // constant even at the borders.
  for (float v : gaussian_blur_by_size(constant, 21).values) EXPECT_NEAR(v, 0.37f, 1e-6f);
  // With one column, each horizontal index clamps to 0, so only the vertical pass can change
  // values.
  const FloatGrid column = mask_test_random_grid(25, 1, 2);
  const std::vector<float> taps = gaussian_mask_taps(15, 7, 2.5f);
  expect_grids_near(gaussian_blur_by_size(column, 15), reference_clamped_blur(column, taps, 7), 1e-5f);
}

TEST(MaskUtilsDilate, SquareOfOnesCutAtTheEdges) {
  struct Case {
    std::size_t size;
    std::size_t y;
    std::size_t x;
  };
  // The first square lies wholly inside. The second, with reach 7 around row 2, is cut to rows 0
  // to 9; the third, with reach 20 around column 10, is cut to columns 0 to 30.
  for (const Case& c : {Case{15, 30, 30}, Case{15, 2, 40}, Case{41, 25, 10}}) {
    SCOPED_TRACE(c.size);
    const FloatGrid out = dilate_mask(mask_test_impulse(60, 50, c.y, c.x), c.size);
    const std::size_t h = c.size / 2;
    for (std::size_t y = 0; y < out.rows; ++y)
      for (std::size_t x = 0; x < out.cols; ++x) {
        const bool inside = y + h >= c.y && y <= c.y + h && x + h >= c.x && x <= c.x + h;
        // Exact comparison works because dilation copies samples and does no averaging.
        ASSERT_EQ(out.at(y, x), inside ? 1.0f : 0.0f) << y << "," << x;
      }
  }
}

TEST(MaskUtilsDilate, NeverNegativeAndIgnoresNaN) {
  EXPECT_EQ(dilate_mask(FloatGrid(9, 9, -1.0f), 15).values, std::vector<float>(81, 0.0f));
  FloatGrid grid(9, 9, 0.25f);
  // Each 3 × 3 window that meets the NaN also holds valid samples, so 0.25 must come out
  // everywhere, including at the NaN itself.
  grid.at(4, 4) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(dilate_mask(grid, 3).values, std::vector<float>(81, 0.25f));
}

// Maximum over the clipped square written from its definition, floored at 0, NaN ignored.
FloatGrid reference_dilation(const FloatGrid& in, std::size_t h) {
  FloatGrid out(in.rows, in.cols);
  for (std::size_t y = 0; y < in.rows; ++y)
    for (std::size_t x = 0; x < in.cols; ++x) {
      // Starting at 0 sets the floor, and a NaN never replaces `best` because comparing it with >
      // is false.
      float best = 0.0f;
      for (std::size_t sy = y > h ? y - h : 0; sy <= std::min(in.rows - 1, y + h); ++sy)
        for (std::size_t sx = x > h ? x - h : 0; sx <= std::min(in.cols - 1, x + h); ++sx)
          if (in.at(sy, sx) > best) best = in.at(sy, sx);
      out.at(y, x) = best;
    }
  return out;
}

TEST(MaskUtilsDilate, MatchesTheClippedSquareMaximumOnAnyShape) {
  struct Case {
    std::size_t rows;
    std::size_t cols;
    std::size_t size;
  };
  // The shapes include grids narrower than the window. Size 1 has reach 0 and still turns
  // negatives and NaN into 0; the even size 16 has reach 8 and so covers 17 samples.
  for (const Case& c : {Case{1, 1, 15}, Case{5, 40, 15}, Case{37, 3, 15}, Case{31, 47, 15}, Case{30, 29, 3},
                        Case{45, 90, 41}, Case{16, 16, 1}, Case{33, 31, 16}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols << " size " << c.size);
    FloatGrid grid = mask_test_random_grid(c.rows, c.cols, 23);
    // Index 0 is included, so the 1 × 1 grid holds nothing but a NaN and must come out as 0.
    for (std::size_t i = 0; i < grid.values.size(); i += 7) grid.values[i] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(dilate_mask(grid, c.size).values, reference_dilation(grid, c.size / 2).values);
  }
}

TEST(MaskUtilsGaussianMask, SigmaFollowsTheKernelLength) {
  // With sigma 0 or NaN the value derives from the size. The expected numbers fit 0.3 × ((size −
  // 1) / 2 − 1) + 0.8: size 21 gives 0.3 × 9 + 0.8 = 3.5, size 101 gives 15.5. A positive sigma is
  // used as given.
  EXPECT_FLOAT_EQ(gaussian_mask_sigma(21, 0.0f), 3.5f);
  EXPECT_FLOAT_EQ(gaussian_mask_sigma(101, 0.0f), 15.5f);
  EXPECT_FLOAT_EQ(gaussian_mask_sigma(101, std::numeric_limits<float>::quiet_NaN()), 15.5f);
  EXPECT_FLOAT_EQ(gaussian_mask_sigma(101, 11.0f), 11.0f);
  const FloatGrid grid = mask_test_random_grid(16, 19, 13);
  EXPECT_EQ(gaussian_blur_mask(grid, 20, 0.0f).values, gaussian_blur_mask(grid, 21, 0.0f).values);
}

TEST(MaskUtilsGaussianMask, TransformPathEqualsDirectPath) {
  struct Case {
    std::size_t size;
    float sigma;
    std::size_t rows;
    std::size_t cols;
  };
  // Odd row and column counts leave a line unpaired; the long rows and columns are cut into several blocks.
  for (const Case& c : {Case{63, 0.0f, 41, 70}, Case{64, 0.0f, 41, 70}, Case{101, 11.0f, 41, 70},
                        Case{101, 0.0f, 41, 70}, Case{101, 0.0f, 1333, 31}, Case{101, 11.0f, 27, 2000},
                        Case{64, 0.0f, 601, 75}}) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << ", " << c.rows << "x" << c.cols);
    const FloatGrid grid = mask_test_random_grid(c.rows, c.cols, 17);
    // The direct result is the yardstick for both the transform path and the general entry point,
    // so the latter must stay within tolerance whichever way it computes.
    const FloatGrid direct = gaussian_blur_mask_direct(grid, c.size, c.sigma);
    expect_grids_near(gaussian_blur_mask_transform(grid, c.size, c.sigma), direct, 2e-5f);
    expect_grids_near(gaussian_blur_mask(grid, c.size, c.sigma), direct, 2e-5f);
  }
  // Agreement between the paths would not reveal an error they share, so size 64, which acts as 65
  // taps with reach 32, is also checked against the definition. The grid is small because the
  // reference reads 65 × 65 samples per output, and its windows overrun both edges at once.
  const std::vector<float> taps = gaussian_mask_taps(65, 32, gaussian_mask_sigma(65, 0.0f));
  const FloatGrid small = mask_test_random_grid(12, 9, 19);
  expect_grids_near(gaussian_blur_mask(small, 64, 0.0f), reference_clamped_blur(small, taps, 32), 2e-5f);
}

TEST(MaskUtilsFilters, EmptyGridsKeepTheirShape) {
  // No rows but 5 columns: the filters must keep the column count and not collapse the result to 0
  // × 0.
  const FloatGrid empty(0, 5);
  for (const FloatGrid& out : {box_blur_mask(empty, 7), gaussian_blur_by_size(empty, 15), dilate_mask(empty, 15),
                               gaussian_blur_mask(empty, 101, 0.0f)}) {
    EXPECT_EQ(out.rows, 0u);
    EXPECT_EQ(out.cols, 5u);
  }
}

}  // namespace
}  // namespace engine
