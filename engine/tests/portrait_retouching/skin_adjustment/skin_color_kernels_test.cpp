/*
 * Runs the per-pixel skin colour kernels and the image-wide mask and statistics functions on small
 * synthetic inputs. Test colours are chosen as HSV, encoded sRGB or linear sRGB, converted to the
 * working space, passed through the function under test and converted back to be measured. Exact
 * equality is asked where a pixel must come back untouched, a tolerance where it passes through a
 * colour conversion. The image tests fill flat pictures and set single mask values on either side
 * of a threshold, so that one pixel more or less decides the outcome.
 */
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouching/skin_adjustment/skin_color_maps.h"

namespace engine {
namespace {

// A working pixel from encoded sRGB.
Rgb3f kernel_test_pixel(float r, float g, float b) { return srgb_pixel_to_working({r, g, b}); }

// Hue is read from the plain sRGB form, the counterpart of srgb_plain_to_working, so a colour
// built from HSV returns with the hue in degrees it was given.
float kernel_test_hue(Rgb3f working) { return skin_rgb_to_hsv(working_pixel_to_srgb_plain(working), 1e-6f).h; }

void expect_same_pixel(Rgb3f a, Rgb3f b, float tolerance) {
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], tolerance) << c;
}

TEST(SkinColorKernels, HsvRoundTripsAndWrapsRedHues) {
  struct Case {
    Rgb3f rgb;
    float hue;
  };
  // Red with half blue gives (0 − 0.5) · 60 = −30, which must wrap to 330. For the blue case, (0.2
  // − 0.4) / 0.6 + 4 sextants make 220 degrees. Grey has no chroma to divide by and must report
  // hue 0.
  for (const Case& c : {Case{{1.0f, 0.0f, 0.0f}, 0.0f}, Case{{1.0f, 0.0f, 0.5f}, 330.0f}, Case{{0.0f, 1.0f, 0.0f}, 120.0f},
                        Case{{0.2f, 0.4f, 0.8f}, 220.0f}, Case{{0.5f, 0.5f, 0.5f}, 0.0f}}) {
    const Hsv hsv = skin_rgb_to_hsv(c.rgb, 1e-6f);
    EXPECT_NEAR(hsv.h, c.hue, 1e-3f);
    expect_same_pixel(skin_hsv_to_rgb(hsv), c.rgb, 1e-6f);
  }
}

TEST(SkinColorKernels, BrighteningClipsToTheSrgbGamutAndSkipsDarkPixels) {
  // This green lies outside sRGB: its linear sRGB red and blue are negative and its green is above
  // 1. With 0 as the last argument the clip to (0, 1, 0) is the sole change left to see.
  const Rgb3f prophoto_green{0.0f, 1.0f, 0.0f};
  const Rgb3f clipped = srgb_linear_to_working({0.0f, 1.0f, 0.0f});
  expect_same_pixel(skin_brighten_kernel(prophoto_green, 1.0f, 0.0f), clipped, 1e-5f);
  // The largest channel, 0.19, sits just under the 0.2 at which brightening begins, so even full
  // strength must return the pixel.
  const Rgb3f dark = srgb_linear_to_working({0.19f, 0.1f, 0.05f});
  expect_same_pixel(skin_brighten_kernel(dark, 1.0f, 1.0f), dark, 1e-6f);
  const Rgb3f bright = srgb_linear_to_working({0.6f, 0.4f, 0.3f});
  const Rgb3f lifted = working_pixel_to_srgb_linear(skin_brighten_kernel(bright, 1.0f, 1.0f));
  // Red at 0.6 is 0.4 above 0.2, out of a possible 0.8, giving a weight of about 0.354. The other
  // 0.4 in the expectation is red's headroom 1 − 0.6, so red ends near 0.770.
  const float weight = std::pow(0.4f / 0.8f, 1.5f);
  EXPECT_NEAR(lifted[0], 0.6f + 0.4f * weight * 1.2f, 1e-4f);
}

TEST(SkinColorKernels, HuePullTakesTheShortWayAndStopsBeyondThirtyDegrees) {
  const Rgb3f ten = srgb_plain_to_working(skin_hsv_to_rgb({10.0f, 0.5f, 0.8f}));
  // From 10 to 355 the short way is 15 degrees down through 0. Interpolating the plain numbers
  // would travel 345 degrees up instead.
  EXPECT_NEAR(kernel_test_hue(hue_pull_kernel(ten, 1.0f, 0.0f, 355.0f, 1.0f)), 355.0f, 0.05f);
  // The distance here is exactly 30 degrees, which still counts as near, and half strength covers
  // 15 of them.
  EXPECT_NEAR(kernel_test_hue(hue_pull_kernel(ten, 1.0f, 0.0f, 40.0f, 0.5f)), 25.0f, 0.05f);
  struct Untouched {
    float mask, median, target;
  };
  // The cases break one condition at a time: hues 35 and 70 degrees away, a mask value too small
  // to count, and a median more than twice the pixel's own luma. The result has to be
  // bit-identical, hence EXPECT_EQ.
  for (const Untouched& c : {Untouched{1.0f, 0.0f, 45.0f}, Untouched{1.0f, 0.0f, 300.0f},
                             Untouched{0.019f, 0.0f, 355.0f}, Untouched{1.0f, 2.1f * skin_luma_byte(ten), 355.0f}}) {
    const Rgb3f out = hue_pull_kernel(ten, c.mask, c.median, c.target, 1.0f);
    EXPECT_EQ(out, ten) << c.target << " " << c.mask << " " << c.median;
  }
}

TEST(SkinColorKernels, ToneLevelLiftsOnlyDarkerPixelsWithGreen) {
  const Rgb3f skin = kernel_test_pixel(0.5f, 0.35f, 0.3f);
  const float luma = skin_luma_byte(skin);
  // The target equals the pixel's own luma, so there is nothing to lift. The next target lies 40
  // steps higher, which makes the same pixel a darker one.
  const ToneLevelTarget at_pixel{luma, 1.0f, 1.4f, true};
  EXPECT_EQ(tone_level_kernel(skin, 1.0f, luma, at_pixel), skin);
  const ToneLevelTarget above{luma + 40.0f, 1.0f, 1.4f, true};
  // Green below 0 in linear sRGB: the plain display form's green is exactly 0.
  const Matrix3f& to_working = srgb_to_prophoto_matrix();
  const Rgb3f linear{0.5f, -0.02f, 0.3f};
  Rgb3f no_green{};
  for (std::size_t r = 0; r < 3; ++r)
    no_green[r] = to_working[r][0] * linear[0] + to_working[r][1] * linear[1] + to_working[r][2] * linear[2];
  // The case depends on green being exactly 0 after the clip. A tiny positive green would send the
  // kernel down its ordinary path, so the test stops here if the setup fails.
  ASSERT_EQ(working_pixel_to_srgb_plain(no_green)[1], 0.0f);
  EXPECT_EQ(tone_level_kernel(no_green, 1.0f, skin_luma_byte(no_green), above), no_green);
  EXPECT_EQ(tone_level_kernel(skin, 0.019f, luma, above), skin);
  EXPECT_GT(skin_luma_byte(tone_level_kernel(skin, 1.0f, luma, above)), luma + 1.0f);
}

TEST(SkinColorKernels, PresetTargetsAndTheLabRoundTrip) {
  struct Case {
    uint32_t index;
    float a, b;
  };
  // Index 1 is the neutral preset with both offsets 0. Valid indices run from 1 to 8, and the
  // neighbours 0 and 9 must yield no target.
  for (const Case& c : {Case{1, 0.0f, 0.0f}, Case{2, 7.38f, 1.65f}, Case{3, -3.40f, -3.85f}, Case{4, 2.78f, 12.23f},
                        Case{5, 16.18f, 11.72f}, Case{6, 16.01f, 20.39f}, Case{7, 10.32f, 8.48f}, Case{8, 16.11f, 14.48f}}) {
    const auto target = skin_preset_target(c.index);
    ASSERT_TRUE(target) << c.index;
    EXPECT_NEAR(target->first, c.a, 0.05f) << c.index;
    EXPECT_NEAR(target->second, c.b, 0.05f) << c.index;
  }
  EXPECT_FALSE(skin_preset_target(0));
  EXPECT_FALSE(skin_preset_target(9));
  const Rgb3f skin = kernel_test_pixel(0.8f, 0.6f, 0.5f);
  expect_same_pixel(lab_to_working_pixel(working_pixel_to_lab(skin)), skin, 1e-5f);
  const Rgb3f moved = skin_row_kernel_a(skin, 1.0f, 1.0f, 0.0f, 0.0f);
  const Rgb3f before = working_pixel_to_lab(skin);
  const Rgb3f after = working_pixel_to_lab(moved);
  EXPECT_NEAR(after[0], before[0], 1e-3f);
  // With the last two arguments at 0, a* shrinks to 0.42 of its value while L* is kept: an a* of
  // 20 would become 8.4.
  EXPECT_NEAR(after[1], before[1] * 0.42f, 1e-2f);
  EXPECT_EQ(skin_row_kernel_a(skin, 0.019f, 1.0f, 0.0f, 0.0f), skin);
}

WorkingRgb kernel_test_image(uint32_t width, uint32_t height, Rgb3f pixel) {
  // Widening the first factor makes the whole product run in size_t, not in 32 bits.
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3), width, height};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) std::copy(pixel.begin(), pixel.end(), &image.data[i * 3]);
  return image;
}

TEST(SkinColorMaps, LumaStatisticsNeedAHundredSkinPixels) {
  const Rgb3f skin = kernel_test_pixel(0.7f, 0.5f, 0.4f);
  const WorkingRgb image = kernel_test_image(20, 10, skin);
  for (std::size_t pixels : {std::size_t{99}, std::size_t{100}}) {
    // Grids take rows before columns while images take width before height, so a 20 × 10 image
    // pairs with a 10 × 20 grid.
    FloatGrid mask(10, 20, 0.0f);
    for (std::size_t i = 0; i < pixels; ++i) mask.values[i + 30] = 0.5f;
    // Were this pixel counted, the 99 case would reach 100 and return statistics.
    mask.values[5] = 0.078f;  // below the counting threshold
    const auto stats = skin_luma_stats(image, mask);
    if (pixels == 99) {
      EXPECT_FALSE(stats);
      continue;
    }
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->count, 100u);
    // The median is a whole luma step, so the exact luma is floored before the comparison.
    EXPECT_EQ(stats->median, std::floor(skin_luma_byte(skin)));
    EXPECT_NEAR(stats->mean_hue, kernel_test_hue(skin), 1e-3f);
  }
}

TEST(SkinColorMaps, MeanHueIsCircular) {
  const Rgb3f at350 = srgb_plain_to_working(skin_hsv_to_rgb({350.0f, 0.5f, 0.8f}));
  const Rgb3f at10 = srgb_plain_to_working(skin_hsv_to_rgb({10.0f, 0.5f, 0.8f}));
  WorkingRgb image = kernel_test_image(4, 2, at350);
  for (std::size_t i = 4; i < 8; ++i) std::copy(at10.begin(), at10.end(), &image.data[i * 3]);
  const auto hue = skin_mean_hue(image, FloatGrid(2, 4, 1.0f), 4, 2, 0.0f);
  ASSERT_TRUE(hue);
  // An arithmetic mean of 350 and 10 would be 180, the opposite colour. The circular mean may come
  // out just above 0 or just below 360; shifting by 180 before the modulo brings both close to
  // 180.
  EXPECT_NEAR(std::fmod(*hue + 180.0f, 360.0f), 180.0f, 0.01f);
  EXPECT_FALSE(skin_mean_hue(image, FloatGrid(2, 4, 1.0f), 4, 2, 256.0f));
}

TEST(SkinColorMaps, MaskBoxHoldsTheSkinAboveTheCountingThreshold) {
  FloatGrid mask(6, 8, 0.0f);
  EXPECT_FALSE(mask_bbox(mask));
  mask.at(1, 5) = 0.5f;
  mask.at(4, 2) = 0.08f;
  mask.at(5, 7) = 0.078f;
  // The box lists first row, last row, first column, last column, with the ends included. The
  // 0.078 at (5, 7) stays out, otherwise the box would be {1, 5, 2, 7}.
  EXPECT_EQ(mask_bbox(mask), (MaskBox{1, 4, 2, 5}));
}

TEST(SkinColorMaps, WhiteBalanceBelowTheThresholdIsAnEqualCopy) {
  WorkingRgb image = kernel_test_image(3, 2, kernel_test_pixel(0.7f, 0.5f, 0.4f));
  const FloatGrid mask(2, 3, 1.0f);
  EXPECT_EQ(par_map_working_rgb(image, mask, 0.000009f, -0.000009f).data, image.data);
  FloatGrid half(2, 3, 1.0f);
  // One pixel falls under the mask threshold and must keep its exact values, while its neighbour
  // at mask 1 shows that the adjustment did run.
  half.values[0] = 0.019f;
  const WorkingRgb warmed = par_map_working_rgb(image, half, 0.5f, 0.0f);
  EXPECT_TRUE(std::equal(warmed.data.begin(), warmed.data.begin() + 3, image.data.begin()));
  EXPECT_NE(warmed.data[3], image.data[3]);
}

TEST(SkinColorMaps, BilinearResizeKeepsConstantsAndClampsTheExtrapolatedEdge) {
  for (const FloatGrid& out : {resize_mask_bilinear(FloatGrid(5, 7, 0.7f), 13, 3), resize_mask_bilinear(FloatGrid(5, 7, 0.7f), 2, 2)})
    for (float v : out.values) EXPECT_NEAR(v, 0.7f, 1e-6f);
  FloatGrid ramp(1, 2, 0.0f);
  ramp.values = {0.0f, 1.0f};
  // Output centres map to (i + 0.5) · 2 / 8 − 0.5, so index 2 samples at 0.125 and index 7 at
  // 1.375, which is extrapolated and then clamped to 1.
  const FloatGrid wide = resize_mask_bilinear(ramp, 1, 8);
  EXPECT_EQ(wide.values[0], 0.0f);  // −0.375 before the clamp
  EXPECT_EQ(wide.values[1], 0.0f);
  EXPECT_NEAR(wide.values[2], 0.125f, 1e-6f);
  EXPECT_EQ(wide.values[7], 1.0f);
  ramp.values = {2.0f, -1.0f};
  for (float v : resize_mask_bilinear(ramp, 3, 5).values) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(SkinColorMaps, DownscaleKeepsTheLongSideWithin1024) {
  const FloatGrid small(600, 1024, 0.5f);
  EXPECT_EQ(mask_downscale_1024(small).values, small.values);
  // The scale is 1024 / 3000, which takes 1500 rows to 512. The earlier 1024-wide mask is already
  // at the limit and keeps its values.
  FloatGrid large(1500, 3000, 0.0f);
  large.at(1499, 2999) = 1.0f;
  const FloatGrid proxy = mask_downscale_1024(large);
  EXPECT_EQ(proxy.rows, 512u);
  EXPECT_EQ(proxy.cols, 1024u);
  EXPECT_EQ(proxy.at(0, 0), 0.0f);
}

}  // namespace
}  // namespace engine
