/*
 * Checks the HSL pass in two stages. The 5 x 5 smoothing of the shift map comes first, alone:
 * constant, spike, corner and single-row maps with results worked out by hand, then a bit-for-bit
 * comparison with a plain reference. The pass itself follows, mostly on uniform images, because
 * there the smoothing leaves the shift as it is and the zone weights can be read directly from the
 * output. One test with a single coloured pixel brings both stages together, and the last covers
 * neutral settings, empty input and thread counts.
 */
#include "portrait_retouching/color_grading/hsl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::pass_pixel_at;
using testing::uniform_working;

// The smoothing works in place, so the map is taken by value and the caller's copy stays as it
// was. The scratch buffer needs the size of the map.
std::vector<float> smoothed(std::vector<float> map, uint32_t width, uint32_t height) {
  std::vector<float> scratch(map.size());
  smooth_shift_map_5x5(map, scratch, width, height);
  return map;
}

TEST(SmoothShiftMap, ConstantStaysConstant) {
  // The constant must hold at the borders too, which works only if a clipped window is divided by
  // the taps it really has and not by 5.
  for (float v : smoothed(std::vector<float>(7 * 6, 0.3f), 7, 6)) EXPECT_NEAR(v, 0.3f, 1e-6f);
}

TEST(SmoothShiftMap, SpikeSpreadsToAFiveByFiveSquare) {
  std::vector<float> map(11 * 11, 0.0f);
  map[5 * 11 + 5] = 1.0f;
  const std::vector<float> out = smoothed(map, 11, 11);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      // Five taps across and five down give 1/5 * 1/5 = 1/25. The spike sits far enough inside
      // that none of the windows reaching it is clipped.
      const bool inside = std::abs(x - 5) <= 2 && std::abs(y - 5) <= 2;
      EXPECT_NEAR(out[y * 11 + x], inside ? 1.0f / 25.0f : 0.0f, 1e-6f) << x << "," << y;
    }
  }
}

TEST(SmoothShiftMap, CornerIsTheMeanOfItsClippedThreeByThree) {
  std::vector<float> map(6 * 6);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<float>(i % 7);
  float sum = 0.0f;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) sum += map[y * 6 + x];
  }
  // At position (0, 0) only offsets 0 to 2 exist in both directions. The nine values are 0, 1, 2,
  // 6, 0, 1, 5, 6, 0, so the result is 21 / 9 = 2.333.
  EXPECT_NEAR(smoothed(map, 6, 6)[0], sum / 9.0f, 1e-5f);
}

TEST(SmoothShiftMap, SingleRowIsSmoothedHorizontallyOnly) {
  const std::vector<float> out = smoothed({0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f}, 6, 1);
  // With one row the vertical window is a single tap. Across, the 3 is divided by the clipped tap
  // count: 3 / 3 at index 0, 3 / 4 at index 1, 3 / 5 at index 2; the window of index 5 starts at 3
  // and misses it.
  const std::vector<float> expected = {1.0f, 0.75f, 0.6f, 0.6f, 0.75f, 0.0f};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
}

// The clipped mean of the taps within 2 of i on a line, summed from 0 in tap order (the map's definition).
float clipped_line_mean(const std::vector<float>& values, int i, int count, int stride, int offset) {
  // Stride and offset choose the line: stride 1 with offset y * width walks along row y, stride
  // width with offset x walks down column x.
  float sum = 0.0f;
  const int from = std::max(i - 2, 0);
  const int to = std::min(i + 2, count - 1);
  for (int k = from; k <= to; ++k) sum += values[offset + k * stride];
  return sum / static_cast<float>(to - from + 1);
}

TEST(SmoothShiftMap, EveryPositionIsItsClippedMeansAcrossThenDownBitForBit) {
  // Lines shorter than five, of exactly five and longer, with negative values and signed zeros among them.
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 7}, {3, 3}, {4, 9}, {5, 5}, {6, 2}, {13, 11}, {37, 6}};
  for (const auto& [width, height] : sizes) {
    std::vector<float> map(static_cast<size_t>(width * height));
    // Taller maps start with five rows of -0, whose means are +0 as sums from 0 give.
    for (size_t i = 0; i < map.size(); ++i) {
      // Five rows, because the full vertical window of row 2 covers rows 0 to 4 and so contains
      // nothing but zeros. The other zeros are scattered, one at every fifth index.
      const bool zero = (height > 5 && static_cast<int>(i) / width < 5) || i % 5 == 0;
      map[i] = zero ? -0.0f : std::sin(static_cast<float>(i) * 1.7f);
    }
    // The reference goes across first and then down, like the smoothing. Float sums round
    // differently in another order, so exchanging the two passes could change the last bits.
    std::vector<float> across(map.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) across[y * width + x] = clipped_line_mean(map, x, width, 1, y * width);
    }
    const std::vector<float> out = smoothed(map, width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const float want = clipped_line_mean(across, y, height, width, x);
        // Compared as bits because == treats -0 and +0 as equal and would miss a wrong sign.
        ASSERT_EQ(std::bit_cast<uint32_t>(out[y * width + x]), std::bit_cast<uint32_t>(want))
            << width << " x " << height << " at " << x << ", " << y;
      }
    }
  }
}

// One control moved on one uniform colour. The expectation is in HSL, where the effect of a shift
// can be stated directly.
struct HslCase {
  const char* name;
  Rgb3f pixel;
  float RetouchParams::*field;
  float value;
  HslPixel expected;  // of the pixel's HSL after the pass
};

TEST(ApplyHsl, ZoneShiftsOnUniformImages) {
  // (1, 0, 0): hue 0, s 1, l 0.5. (0.515, 0.485, 0.485): hue 0, chroma 0.03, so fade 0.5.
  const HslCase cases[] = {
      {"red hue +1 turns by 30", {1.0f, 0.0f, 0.0f}, &RetouchParams::hsl_red_hue, 1.0f, {30.0f, 1.0f, 0.5f}},
      {"red hue -1 wraps to 330", {1.0f, 0.0f, 0.0f}, &RetouchParams::hsl_red_hue, -1.0f, {330.0f, 1.0f, 0.5f}},
      {"lightness +1 raises l by 12.5 %", {1.0f, 0.0f, 0.0f}, &RetouchParams::hsl_red_lum, 1.0f, {0.0f, 1.0f, 0.5625f}},
      {"chroma 0.03 halves the hue shift", {0.515f, 0.485f, 0.485f}, &RetouchParams::hsl_red_hue, 1.0f,
       {15.0f, 0.03f, 0.5f}},
      {"chroma 0.03 quarters the lightness shift", {0.515f, 0.485f, 0.485f}, &RetouchParams::hsl_red_lum, 1.0f,
       {0.0f, 0.03f, 0.5f * (1.0f + 0.125f * 0.25f)}},
      {"saturation +1 on s 0.5 gives 0.75", {0.75f, 0.25f, 0.25f}, &RetouchParams::hsl_red_sat, 1.0f,
       {0.0f, 0.75f, 0.5f}},
      {"saturation -1 gives grey", {0.75f, 0.25f, 0.25f}, &RetouchParams::hsl_red_sat, -1.0f, {0.0f, 0.0f, 0.5f}},
      {"hue 90 lies in no zone", {0.5f, 1.0f, 0.0f}, &RetouchParams::hsl_yellow_hue, 1.0f, {90.0f, 1.0f, 0.5f}},
      {"grey is never changed", {0.4f, 0.4f, 0.4f}, &RetouchParams::hsl_red_lum, 1.0f, {0.0f, 0.0f, 0.4f}},
  };
  // The fade acts once on hue and squared on lightness. With fade 0.5 the turn is 30 * 0.5 = 15
  // degrees, while lightness gets 0.125 * 0.25 and goes from 0.5 to 0.515625. Hue 90 is 30 degrees
  // from the yellow centre, just where the zone's weight reaches 0.
  for (const HslCase& c : cases) {
    RetouchParams params;
    params.*c.field = c.value;
    const Rgb3f out = pass_pixel_at(apply_hsl(uniform_working(6, 5, c.pixel), params), 2, 2);
    const HslPixel hsl = rgb_to_hsl(out[0], out[1], out[2]);
    // Hue is circular: a result just below 360 is close to 0, which a plain difference would
    // report as a large error.
    EXPECT_NEAR(hue_distance(hsl.h, c.expected.h), 0.0f, 1e-3f) << c.name;
    EXPECT_NEAR(hsl.s, c.expected.s, 1e-4f) << c.name;
    EXPECT_NEAR(hsl.l, c.expected.l, 1e-5f) << c.name;
  }
}

// One zone shifted, the others not: a hue within 30 degrees of the shifted zone turns by its weight even where an
// unshifted zone lies nearer, and a hue beyond its reach keeps every bit.
TEST(ApplyHsl, OnlyHuesInReachOfTheShiftedZoneTurnWhateverZoneIsNearest) {
  // The centres are not evenly spaced: red, orange and yellow are 30 degrees apart, yellow and
  // green 60. Hue 25 is thus only 5 degrees from orange but must still follow the red control.
  struct Zone {
    float RetouchParams::*hue;
    float centre;
  };
  const Zone zones[] = {{&RetouchParams::hsl_red_hue, 0.0f},      {&RetouchParams::hsl_orange_hue, 30.0f},
                        {&RetouchParams::hsl_yellow_hue, 60.0f},  {&RetouchParams::hsl_green_hue, 120.0f},
                        {&RetouchParams::hsl_aqua_hue, 180.0f},   {&RetouchParams::hsl_blue_hue, 240.0f},
                        {&RetouchParams::hsl_purple_hue, 270.0f}, {&RetouchParams::hsl_magenta_hue, 330.0f}};
  for (const Zone& zone : zones) {
    RetouchParams params;
    params.*zone.hue = 0.5f;
    for (const float offset : {-25.0f, -10.0f, 0.0f, 10.0f, 25.0f, -35.0f, 35.0f}) {
      const float hue = turn_hue(zone.centre, offset);
      const std::array<float, 3> rgb = hsl_to_rgb({hue, 1.0f, 0.5f});
      const WorkingRgb image = uniform_working(5, 5, {rgb[0], rgb[1], rgb[2]});
      const Rgb3f out = pass_pixel_at(apply_hsl(image, params), 2, 2);
      if (std::fabs(offset) >= 30.0f) {
        // Exact equality means that a pixel out of reach must not even pass through HSL and back,
        // as that could change its last bits.
        EXPECT_EQ(out, pass_pixel_at(image, 2, 2)) << "zone at " << zone.centre << ", hue " << hue;
        continue;
      }
      // A raised cosine, 1 at the centre and 0 at 30 degrees. Offset 10 gives 0.5 * (1 + cos 60°)
      // = 0.75, so the control at 0.5 turns the hue by 0.5 * 30 * 0.75 = 11.25 degrees.
      const float weight = 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * std::fabs(offset) / 30.0f));
      EXPECT_NEAR(hue_distance(rgb_to_hsl(out[0], out[1], out[2]).h, hue), 0.5f * 30.0f * weight, 0.02f)
          << "zone at " << zone.centre << ", hue " << hue;
    }
  }
}

TEST(ApplyHsl, HueBetweenRedAndOrangeTakesTheirMean) {
  // (1, 0.25, 0): hue 15, half way between the red and orange centres.
  RetouchParams params;
  params.hsl_red_hue = 1.0f;
  params.hsl_orange_hue = 0.2f;
  const Rgb3f out = pass_pixel_at(apply_hsl(uniform_working(5, 5, {1.0f, 0.25f, 0.0f}), params), 2, 2);
  // Both zones are 15 degrees away and weigh 0.5, so the turn is (0.5 + 0.1) * 30 = 18 degrees and
  // the hue ends at 33.
  EXPECT_NEAR(rgb_to_hsl(out[0], out[1], out[2]).h, 15.0f + (0.5f * 1.0f + 0.5f * 0.2f) * 30.0f, 1e-3f);
}

TEST(ApplyHsl, LoneSaturatedPixelGetsAFractionAndGreyNeighboursNone) {
  WorkingRgb image = uniform_working(9, 9, {0.4f, 0.4f, 0.4f});
  float* centre = image.data.data() + (4 * 9 + 4) * 3;
  centre[0] = 1.0f;
  centre[1] = 0.0f;
  centre[2] = 0.0f;
  RetouchParams params;
  params.hsl_red_hue = 1.0f;
  const WorkingRgb out = apply_hsl(image, params);
  const Rgb3f moved = pass_pixel_at(out, 4, 4);
  // The other 24 positions of the window are grey and contribute no shift, so the full 30 degrees
  // average down to 1.2.
  EXPECT_NEAR(rgb_to_hsl(moved[0], moved[1], moved[2]).h, 30.0f / 25.0f, 1e-3f);
  for (uint32_t y = 0; y < 9; ++y) {
    for (uint32_t x = 0; x < 9; ++x) {
      if (x == 4 && y == 4) continue;
      // The smoothing spreads the shift over these neighbours as well, yet grey has no hue to turn
      // and must keep its exact values.
      EXPECT_EQ(pass_pixel_at(out, x, y), pass_pixel_at(image, x, y)) << x << "," << y;
    }
  }
}

TEST(ApplyHsl, NeutralEmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(37, 23);
  EXPECT_FALSE(hsl_active(RetouchParams{}));
  EXPECT_EQ(apply_hsl(image, RetouchParams{}).data, image.data);
  // A hue, a saturation and a lightness control in three different zones, so the thread comparison
  // covers all three kinds of shift.
  RetouchParams params;
  params.hsl_red_hue = 0.6f;
  params.hsl_aqua_sat = -0.4f;
  params.hsl_blue_lum = 0.8f;
  EXPECT_TRUE(hsl_active(params));
  testing::expect_empty_and_thread_count_free([&](const WorkingRgb& in) { return apply_hsl(in, params); }, image);
}

}  // namespace
}  // namespace engine
