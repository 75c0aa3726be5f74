// The summed-area box mean and the self-guided filter: clipped windows, constant maps, tiny maps.
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouching/color_grading/grading_filter_kernels.h"
#include "portrait_retouching/color_grading/tone_equalizer.h"
#include "portrait_retouching/color_grading/grading_test_images.h"

namespace engine {
namespace {

TEST(IntegralBoxMean, AConstantMapStaysConstantUpToTheCornersForAnyRadius) {
  const std::vector<float> map(7 * 5, 0.3f);
  // Radius 0 is the pixel alone; at 50 every window is clipped to the whole map of 35 pixels.
  // Dividing by 101 × 101 instead of the clipped count would darken the result.
  for (uint32_t radius : {0u, 1u, 2u, 6u, 50u}) {
    for (float v : box_mean_integral(map, map.size(), 7, 5, radius)) EXPECT_EQ(v, 0.3f) << radius;
  }
}

TEST(IntegralBoxMean, ASinglePixelGivesItsValueForEveryRadius) {
  const std::vector<float> map = {0.42f};
  for (uint32_t radius : {0u, 1u, 9u}) EXPECT_EQ(box_mean_integral(map, 1, 1, 1, radius), map);
}

TEST(IntegralBoxMean, EveryPixelIsTheMeanOfItsClippedWindow) {
  const std::vector<float> map = testing::noise_plane(9 * 6, 3);
  // With radius 4 a window is 9 pixels high on a map of 6 rows, so it is clipped at every pixel.
  for (int radius : {1, 2, 4}) {
    const std::vector<float> means = box_mean_integral(map, map.size(), 9, 6, radius);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) {
        EXPECT_NEAR(means[y * 9 + x], testing::direct_window_mean(map, 9, 6, x, y, radius), 1e-6f) << x << "," << y;
      }
    }
  }
  // A corner with radius 1 is the mean of its 2 × 2 block.
  const std::vector<float> corner = box_mean_integral(map, map.size(), 9, 6, 1);
  EXPECT_NEAR(corner[0], (map[0] + map[1] + map[9] + map[10]) / 4.0f, 1e-6f);
}

TEST(IntegralBoxMean, TheTableHoldsThePrefixSums) {
  const std::vector<float> map = {1, 2, 3, 4, 5, 6};  // 3 × 2
  // The table has an extra row and column of zeros in front, so at(r, c) covers the first r rows
  // and c columns.
  IntegralTable table = integral_row_pass(map, 3, 2);
  EXPECT_EQ(table.at(2, 3), 15.0) << "row 2 holds map row 1 alone before the column pass";
  integral_column_accumulate(table);
  EXPECT_EQ(table.at(0, 3), 0.0);
  EXPECT_EQ(table.at(2, 0), 0.0);
  EXPECT_EQ(table.at(1, 2), 3.0);
  EXPECT_EQ(table.at(2, 3), 21.0);
  // The first two columns of both rows: 1 + 2 + 4 + 5. Four entries give any window: 5 + 6 is 21 -
  // 6 - 5 + 1 = 11.
  EXPECT_EQ(table.at(2, 2), 12.0);
}

TEST(SelfGuidedFilter, AConstantMapPassesUnchanged) {
  const std::vector<float> map(12 * 10, 0.3f);
  for (float v : guided_filter_self(map, map.size(), 12, 10, 3, 1e-4f)) EXPECT_EQ(v, 0.3f);
}

TEST(SelfGuidedFilter, KeepsAStrongEdgeAndFlattensWeakNoise) {
  // Left half 0.1, right half 0.9, with ±0.001 noise: eps 1e-4 keeps the step, smooths the noise.
  const uint32_t w = 40;
  const uint32_t h = 20;
  std::vector<float> map = testing::noise_plane(w * h, 8, -0.001f, 0.001f);
  // Columns 0 to 19 are dark and 20 to 39 bright.
  for (uint32_t i = 0; i < w * h; ++i) map[i] += (i % w) < w / 2 ? 0.1f : 0.9f;
  const std::vector<float> out = guided_filter_self(map, map.size(), w, h, 4, 1e-4f);
  // At column 19 the window holds five dark and four bright columns, a variance near 0.158. That
  // dwarfs eps, so the step stays.
  EXPECT_NEAR(out[10 * w + w / 2 - 1], 0.1f, 0.01f);
  EXPECT_NEAR(out[10 * w + w / 2], 0.9f, 0.01f);
  // Noise variance is about 3e-7, far below eps, so the output is nearly the local mean.
  EXPECT_NEAR(out[10 * w + 5], 0.1f, 0.0005f);
}

}  // namespace
}  // namespace engine
