/*
 * Pins the behaviour of the filters that shape field masks: disc and row maxima, Gaussian blur,
 * disc dilation and erosion, and the union of masks. The tests feed small hand-made grids whose
 * results can be worked out by counting cells or summing kernel taps. Edge handling differs
 * between filters: the blur repeats the border cell, while erosion treats cells beyond the border
 * as unset.
 */
#include "portrait_retouching/face_reshaping/field_mask_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/mask_utils.h"

namespace engine {
namespace {

std::size_t count_field_ones(const FloatGrid& grid) {
  std::size_t n = 0;
  for (float v : grid.values) n += v == 1.0f ? 1 : 0;
  return n;
}

TEST(FieldMaskFilters, DiscMaximumOfASingleOneCoversThirteenElements) {
  FloatGrid grid(11, 11);
  grid.at(5, 5) = 1.0f;
  // The size argument halves to a radius of 2, as 5 / 2 and 4 / 2 both do in integers. The disc
  // dx² + dy² ≤ 4 then has rows of 1, 3, 5, 3 and 1 cells, 13 in all.
  const FloatGrid out = disk_max_filter(grid, 5);
  EXPECT_EQ(count_field_ones(out), 13u);
  for (std::size_t y = 0; y < 11; ++y)
    for (std::size_t x = 0; x < 11; ++x) {
      const int dy = static_cast<int>(y) - 5;
      const int dx = static_cast<int>(x) - 5;
      EXPECT_EQ(out.at(y, x), dx * dx + dy * dy <= 4 ? 1.0f : 0.0f) << y << "," << x;
    }
  // Sizes 4 and 5 share the radius.
  EXPECT_EQ(disk_max_filter(grid, 4).values, out.values);
}

TEST(FieldMaskFilters, MaximaAreFlooredAtZeroAndIgnoreNaN) {
  const FloatGrid negative(6, 7, -1.0f);
  EXPECT_EQ(disk_max_filter(negative, 5).values, std::vector<float>(42, 0.0f));
  EXPECT_EQ(row_max_filter(negative, 2).values, std::vector<float>(42, 0.0f));
  FloatGrid grid(1, 6, 0.3f);
  grid.at(0, 1) = std::numeric_limits<float>::quiet_NaN();
  grid.at(0, 4) = 0.9f;
  // Here the second argument is a radius, not a size: with 1, the 0.9 in column 4 spreads to
  // columns 3 to 5, and the NaN in column 1 gives way to its neighbours' 0.3.
  const FloatGrid rows = row_max_filter(grid, 1);
  EXPECT_EQ(rows.values, (std::vector<float>{0.3f, 0.3f, 0.3f, 0.9f, 0.9f, 0.9f}));
  FloatGrid mixed(1, 3);
  mixed.values = {-0.5f, 0.25f, 2.0f};
  EXPECT_EQ(row_max_filter(mixed, 0).values, (std::vector<float>{0.0f, 0.25f, 2.0f}));
}

TEST(FieldMaskFilters, GaussianOfAColumnIsTheKernelAcrossEveryRow) {
  struct Case {
    std::size_t column;
  };
  for (const Case& c : {Case{9}, Case{0}}) {
    SCOPED_TRACE(c.column);
    FloatGrid grid(6, 20);
    // Identical rows leave the vertical direction nothing to change, so the result shows the
    // horizontal taps alone.
    for (std::size_t y = 0; y < grid.rows; ++y) grid.at(y, c.column) = 1.0f;
    const std::vector<float> taps = gaussian_mask_taps(7, 3, 7.0f / 6.0f);
    const FloatGrid out = gaussian_blur_field(grid, 7);
    for (std::size_t y = 0; y < grid.rows; ++y)
      for (std::size_t x = 0; x < grid.cols; ++x) {
        // Tap i reads column clamp(x + i − 3): the sum of the taps that land on the set column.
        float expected = 0.0f;
        for (int i = 0; i < 7; ++i) {
          // The left clamp is enough, as columns past the right edge clamp to 19, which is not set
          // in either case. With column 0 set, x = 0 collects taps 0 to 3 and x = 3 only tap 0.
          const int source = std::max(static_cast<int>(x) + i - 3, 0);
          if (source == static_cast<int>(c.column)) expected += taps[static_cast<std::size_t>(i)];
        }
        EXPECT_NEAR(out.at(y, x), expected, 1e-6f) << y << "," << x;
      }
  }
}

TEST(FieldMaskFilters, GaussianSizeOneCopiesAndAConstantStaysConstant) {
  FloatGrid grid(4, 5);
  for (std::size_t i = 0; i < grid.values.size(); ++i) grid.values[i] = static_cast<float>(i) * 0.1f;
  EXPECT_EQ(gaussian_blur_field(grid, 1).values, grid.values);
  for (float v : gaussian_blur_field(FloatGrid(30, 30, 0.6f), 21).values) EXPECT_NEAR(v, 0.6f, 1e-6f);
}

TEST(FieldMaskFilters, ErosionOfAFullMaskKeepsTheInteriorAndTheClosingRestoresASquare) {
  const std::size_t width = 9;
  const std::size_t height = 8;
  const std::vector<uint8_t> full(width * height, 1);
  // A radius of 2 clears two cells along each border, so x 2 … 6 and y 2 … 5 remain.
  const std::vector<uint8_t> eroded = bool_mask_erode_disk(full, width, height, 2, 4.0f);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
      EXPECT_EQ(eroded[y * width + x], (x >= 2 && x <= width - 3 && y >= 2 && y <= height - 3) ? 1 : 0) << y << "," << x;

  EXPECT_EQ(bool_mask_dilate_disk(std::vector<uint8_t>(width * height, 0), width, height, 2, 4.0f),
            std::vector<uint8_t>(width * height, 0));
  std::vector<uint8_t> single(width * height, 0);
  single[4 * width + 4] = 7;
  const std::vector<uint8_t> disc = bool_mask_dilate_disk(single, width, height, 2, 4.0f);
  std::size_t set = 0;
  // Sums the values instead of counting cells, so 13 also proves that the input value 7 comes out
  // as 1.
  for (uint8_t v : disc) set += v;
  EXPECT_EQ(set, 13u);

  // The closing (dilation then erosion) fills a one-pixel hole of a square far from the edges.
  const std::size_t side = 16;
  std::vector<uint8_t> holed(side * side, 0);
  for (std::size_t y = 4; y < 12; ++y)
    for (std::size_t x = 4; x < 12; ++x) holed[y * side + x] = 1;
  holed[7 * side + 7] = 0;
  // Dilation carries the square from 4 … 11 to at most 2 … 13, still inside the 16 cells, so the
  // erosion is not cut by the border.
  const std::vector<uint8_t> closed =
      bool_mask_erode_disk(bool_mask_dilate_disk(holed, side, side, 2, 4.0f), side, side, 2, 4.0f);
  EXPECT_EQ(closed[7 * side + 7], 1);
  EXPECT_EQ(closed[5 * side + 5], 1);
  EXPECT_EQ(closed[1 * side + 1], 0);
}

TEST(FieldMaskFilters, UnionCountsValuesStrictlyAboveOneHalf) {
  const std::vector<float> first{0.5f, 0.0f, 0.51f, 0.0f};
  const std::vector<float> second{0.0f, 0.9f, 0.0f, 0.5f};
  // The spans only view the two vectors, which must outlive them. Entries of exactly 0.5 stay out,
  // while 0.51 and 0.9 get in from either mask.
  const std::vector<std::span<const float>> masks{first, second};
  EXPECT_EQ(union_masks(masks, 4), (std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(union_masks({}, 3), std::vector<float>(3, 0.0f));
}

}  // namespace
}  // namespace engine
