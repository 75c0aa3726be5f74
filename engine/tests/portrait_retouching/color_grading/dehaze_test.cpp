// The airlight estimate: the brightest dark-channel pixels, its limits, exposure, and the colour steps
// that run ahead of it on the reduced copy.
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouching/color_grading/dehaze.h"
#include "portrait_retouching/color_grading/grading_test_images.h"

namespace engine {
namespace {

// sRGB luminance of a linear ProPhoto pixel, as the estimate takes it.
float srgb_luminance(const Rgb3f& v) {
  // The pixel goes to linear sRGB first because the luminance weights belong to the sRGB
  // primaries, not to ProPhoto.
  const Matrix3f& m = prophoto_to_srgb_matrix();
  float y = 0.0f;
  const std::array<float, 3> weights = {0.2126f, 0.7152f, 0.0722f};
  for (std::size_t r = 0; r < 3; ++r) y += weights[r] * (m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2]);
  return y;
}

// Steps that change nothing, for tests where only the estimate itself matters. The first takes a
// whole image, the second one pixel with its temperature and tint.
ColourStepsBeforeDehaze untouched_steps() {
  return {[](const WorkingRgb& image, const RetouchParams&) { return image; },
          [](Rgb3f pixel, float, float) { return pixel; }};
}

void set_pixel(WorkingRgb& image, std::size_t i, const Rgb3f& v) {
  std::copy(v.begin(), v.end(), image.data.begin() + static_cast<std::ptrdiff_t>(3 * i));
}

// A pixel's dark value is its smallest channel, and a thousandth of the pixels is averaged. For
// 999 pixels that share rounds down to 0, so at least one is used, and pixels equal to the
// threshold join it: both with 0.8 count, while (0.7, 1, 1) has only 0.7 and stays out.
TEST(DehazeAirlight, NineHundredNinetyNinePixelsUseTheBrightestDarkValueWithItsTies) {
  WorkingRgb image = testing::flat_image(999, 1, {0.3f, 0.3f, 0.3f});
  set_pixel(image, 10, {0.8f, 0.8f, 0.8f});
  set_pixel(image, 500, {0.9f, 0.8f, 0.95f});  // the same dark value 0.8
  set_pixel(image, 700, {0.7f, 1.0f, 1.0f});   // brighter, but a lower dark value
  const float expected = (srgb_luminance({0.8f, 0.8f, 0.8f}) + srgb_luminance({0.9f, 0.8f, 0.95f})) / 2.0f;
  EXPECT_NEAR(dehaze_airlight(image, 1.0f), expected, 1e-5f);
}

// A thousandth of 3000 is 3, so the threshold is 0.5 and the field of 0.3 stays out of the
// average.
TEST(DehazeAirlight, ThreeThousandPixelsTakeTheThirdLargest) {
  WorkingRgb image = testing::flat_image(3000, 1, {0.3f, 0.3f, 0.3f});
  set_pixel(image, 1, {0.9f, 0.9f, 0.9f});
  set_pixel(image, 2, {0.7f, 0.7f, 0.7f});
  set_pixel(image, 3, {0.5f, 0.5f, 0.5f});
  const float expected =
      (srgb_luminance({0.9f, 0.9f, 0.9f}) + srgb_luminance({0.7f, 0.7f, 0.7f}) + srgb_luminance({0.5f, 0.5f, 0.5f})) /
      3.0f;
  EXPECT_NEAR(dehaze_airlight(image, 1.0f), expected, 1e-5f);
}

TEST(DehazeAirlight, LimitsExposureAndEmptyImages) {
  const RetouchParams neutral;
  // Black would estimate 0 and is held at the lower limit 0.2; an empty image has nothing to
  // measure and gives 1.
  EXPECT_EQ(dehaze_params(testing::flat_image(8, 8, {0, 0, 0}), neutral, untouched_steps()), 0.2f);
  EXPECT_NEAR(dehaze_params(testing::flat_image(8, 8, {1, 1, 1}), neutral, untouched_steps()), 1.0f, 1e-5f);
  EXPECT_EQ(dehaze_params(WorkingRgb{}, neutral, untouched_steps()), 1.0f);
  const WorkingRgb grey = testing::flat_image(8, 8, {0.6f, 0.6f, 0.6f});
  RetouchParams darker;
  darker.exposure = -1.0f;
  const float plain = dehaze_params(grey, neutral, untouched_steps());
  EXPECT_NEAR(plain, srgb_luminance({0.6f, 0.6f, 0.6f}), 1e-5f);
  // Exposure counts in stops: -1 halves the estimate.
  EXPECT_NEAR(dehaze_params(grey, darker, untouched_steps()), plain / 2.0f, 1e-5f);
  // Half of 0.3 is 0.15, below the limit, so the result is exactly 0.2.
  EXPECT_EQ(dehaze_params(testing::flat_image(8, 8, {0.3f, 0.3f, 0.3f}), darker, untouched_steps()), 0.2f);
}

TEST(DehazeAirlight, TheColourStepsRunOnTheReducedCopyOnlyWhenActive) {
  // The longer side of 2048 is halved to 1024 for the estimate, which leaves 1024 x 2 = 2048
  // pixels.
  const WorkingRgb grey = testing::flat_image(2048, 4, {0.4f, 0.4f, 0.4f});
  int calibrations = 0;
  std::vector<std::array<float, 2>> balances;
  const ColourStepsBeforeDehaze steps = {
      [&](const WorkingRgb& image, const RetouchParams&) {
        ++calibrations;
        EXPECT_EQ(image.width, 1024u);
        EXPECT_EQ(image.height, 2u);
        WorkingRgb brighter = image;
        // Doubling 0.4 gives 0.8, still between the limits 0.2 and 1, so the estimate must double
        // as well.
        for (float& v : brighter.data) v *= 2.0f;
        return brighter;
      },
      [&](Rgb3f pixel, float temperature, float tint) {
        balances.push_back({temperature, tint});
        return pixel;
      }};
  RetouchParams params;
  params.calib_red_sat = 0.000005f;  // below 1e-5: no calibration
  params.global_tint = 0.000005f;    // neutral: no white balance
  const float plain = dehaze_params(grey, params, steps);
  EXPECT_EQ(calibrations, 0);
  EXPECT_TRUE(balances.empty());
  // Exactly 1e-5 already counts as active.
  params.calib_red_sat = 0.00001f;
  params.global_temperature = 3.0f;
  EXPECT_NEAR(dehaze_params(grey, params, steps), 2.0f * plain, 1e-5f) << "the calibrated copy is measured";
  EXPECT_EQ(calibrations, 1);
  // One balance call per pixel of the reduced copy. The assertion also stops the test before
  // front() is called on an empty vector.
  ASSERT_EQ(balances.size(), 2048u);
  // The temperature alone switches the step on, and the tiny tint is then passed along unchanged.
  EXPECT_EQ(balances.front(), (std::array<float, 2>{1.0f, 0.000005f})) << "temperature clamped to 1";
}

}  // namespace
}  // namespace engine
