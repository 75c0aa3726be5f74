/*
 * Pins the grain as a fixed function of pixel coordinates and luminance. The hash and its noise
 * value are checked against known numbers first; the pass is then compared with a formula built on
 * those two functions, so an error in the hash shows up separately from one in the amplitude.
 */
#include "portrait_retouching/color_grading/grain.h"

#include <gtest/gtest.h>

#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::pass_pixel_at;
using testing::uniform_working;

TEST(GrainHash, KnownCoordinates) {
  const struct {
    uint32_t x;
    uint32_t y;
    uint32_t hash;
    float noise;
  } cases[] = {{0, 0, 3914231485u, 0.8227061f}, {1, 0, 1954451112u, -0.0898878f}, {0, 1, 2887750631u, 0.3447137f}};
  for (const auto& c : cases) {
    EXPECT_EQ(grain_hash(c.x, c.y), c.hash) << c.x << "," << c.y;
    // The hash is stretched from 0..2^32 to -1..1: 3914231485 / 2^32 is 0.91135, and twice that
    // less 1 is 0.8227.
    EXPECT_NEAR(grain_noise(grain_hash(c.x, c.y)), c.noise, 1e-6f) << c.x << "," << c.y;
  }
}

TEST(ApplyGrain, MidGreyGetsTheFullAmplitudeFromItsCoordinates) {
  // ProPhoto grey 0.5 has luminance 0.5.
  const WorkingRgb out = apply_grain(uniform_working(7, 5, {0.5f, 0.5f, 0.5f}), 0.8f);
  for (uint32_t y = 0; y < 5; ++y) {
    for (uint32_t x = 0; x < 7; ++x) {
      // The amplitude is 0.8 * 0.15 = 0.12, so pixel (0, 0) becomes 0.5 + 0.8227 * 0.12 = 0.5987,
      // equally in all three channels.
      const float expected = 0.5f + grain_noise(grain_hash(x, y)) * 0.8f * 0.15f;
      const Rgb3f px = pass_pixel_at(out, x, y);
      for (float v : px) EXPECT_NEAR(v, expected, 1e-6f) << x << "," << y;
    }
  }
}

TEST(ApplyGrain, BlackAndWhiteGetNone) {
  // 1.3 checks that the weight stays at zero above white.
  for (float level : {0.0f, 1.0f, 1.3f}) {
    const WorkingRgb image = uniform_working(9, 4, {level, level, level});
    EXPECT_EQ(apply_grain(image, 1.0f).data, image.data) << level;
  }
}

TEST(ApplyGrain, SamePatternEveryCallEmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(45, 33);
  EXPECT_EQ(apply_grain(image, 0.6f).data, apply_grain(image, 0.6f).data);
  // Rules out that the equalities hold because nothing was done.
  EXPECT_NE(apply_grain(image, 0.6f).data, image.data);
  testing::expect_empty_and_thread_count_free([](const WorkingRgb& in) { return apply_grain(in, 0.6f); }, image);
}

}  // namespace
}  // namespace engine
