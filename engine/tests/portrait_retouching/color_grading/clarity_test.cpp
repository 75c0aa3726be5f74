// Clarity: its radius, flat and black images, the 1.55 bound, and the direction of its push.
#include <gtest/gtest.h>

#include <algorithm>

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_test_images.h"

namespace engine {
namespace {

// Takes a pixel index, not a float index: the channels are interleaved, three to a pixel.
float luminance_at(const WorkingRgb& image, std::size_t i) {
  return grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
}

// 800 / 25 gives 32 directly. 4000 / 25 would be 160 and is held at 120, while a single pixel is
// raised to 12.
TEST(Clarity, RadiusIsAtwentyFifthOfTheShorterSideWithin12And120) {
  EXPECT_EQ(clarity_radius(299, 4000), 12u);
  EXPECT_EQ(clarity_radius(1000, 800), 32u);
  EXPECT_EQ(clarity_radius(3000, 3000), 120u);
  EXPECT_EQ(clarity_radius(6000, 4000), 120u);
  EXPECT_EQ(clarity_radius(1, 1), 12u);
}

TEST(Clarity, AFlatImageIsUnchanged) {
  const WorkingRgb flat = testing::flat_image(30, 20, {0.3f, 0.4f, 0.2f});
  const WorkingRgb out = apply_clarity(flat, 1.0f);
  for (std::size_t i = 0; i < flat.data.size(); ++i) EXPECT_NEAR(out.data[i], flat.data[i], 1e-6f);
}

TEST(Clarity, BlackStaysBlackAndNoLuminanceMovesBeyond1_55) {
  WorkingRgb image = testing::noise_image(40, 30, 4, 3.0f);
  for (std::size_t i = 0; i < 9; ++i) image.data[i] = 0.0f;  // three black pixels
  for (float clarity : {1.0f, -1.0f}) {
    const WorkingRgb out = apply_clarity(image, clarity);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(out.data[i], 0.0f);
    // Starts after the three black pixels, whose ratio would be 0 / 0. The factor 1.0001 leaves
    // room for float rounding around the bounds 1.55 and about 0.645.
    for (std::size_t i = 3; i < 40 * 30; ++i) {
      const float ratio = luminance_at(out, i) / luminance_at(image, i);
      EXPECT_LE(ratio, 1.55f * 1.0001f) << i;
      EXPECT_GE(ratio, 1.0f / 1.55f / 1.0001f) << i;
    }
  }
}

// One pixel of 0.4 stands in a field of 0.1. Positive clarity must raise it further from its
// surroundings.
TEST(Clarity, PushesAwayFromTheNeighbourhoodOrFlattensTowardsIt) {
  WorkingRgb image = testing::flat_image(31, 31, {0.1f, 0.1f, 0.1f});
  const std::size_t centre = 15 * 31 + 15;
  std::fill_n(image.data.begin() + static_cast<std::ptrdiff_t>(3 * centre), 3, 0.4f);
  EXPECT_GT(apply_clarity(image, 1.0f).data[3 * centre], 0.4f);
  const WorkingRgb flattened = apply_clarity(image, -1.0f);
  EXPECT_LT(flattened.data[3 * centre], 0.4f);
  // Flattening may approach the surrounding 0.1 but must not reach or pass it.
  EXPECT_GT(flattened.data[3 * centre], 0.1f);
  EXPECT_EQ(flattened.width, 31u);
}

}  // namespace
}  // namespace engine
