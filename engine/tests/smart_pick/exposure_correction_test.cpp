// The tones of a gray image and the stretch that brings a dark or bright one back to a normal exposure
// before its sharpness is measured.
#include <gtest/gtest.h>

#include <vector>

#include "smart_pick/exposure_correction.h"
#include "smart_pick/luma_spread.h"

namespace engine {
namespace {

// Covers the two steps of the correction: luma_spread reduces an image to its mean and outer
// percentiles, exposure_correction turns those into a factor and a direction, and
// exposure_corrected applies them to gray or 8-bit pixels. The numbers are chosen so that results
// can be compared exactly.
TEST(LumaSpread, MeanAndThe1stAnd99thPercentiles) {
  std::vector<float> luma;
  for (int v = 200; v >= 0; --v) luma.push_back(static_cast<float>(v));  // 0..200, unsorted
  // Sorted, each value equals its rank, so 1 % and 99 % of the last rank, 200, are 2 and 198.
  EXPECT_EQ(luma_spread(luma), (LumaSpread{100.0f, 2.0f, 198.0f}));
  EXPECT_EQ(luma_spread(std::vector<float>{7.0f}), (LumaSpread{7.0f, 7.0f, 7.0f}));
  EXPECT_EQ(luma_spread({}), LumaSpread{});
}

TEST(ExposureCorrection, StretchesToMidGreyWithinTheRangeAndAtMost8Times) {
  // Dark rows take the smallest of 118 / mean, 255 / p99 and 8: for mean 29.5 and p99 85 that is
  // min(4, 3, 8) = 3. Bright rows mirror this from 255: mean 186.5 gives 137 / 68.5 = 2.
  const struct {
    const char* name;
    LumaSpread spread;
    ExposureCorrection expected;
  } cases[] = {
      {"mid-grey", {118.0f, 10.0f, 240.0f}, {1.0f, false}},
      {"half a stop dark", {84.0f, 10.0f, 200.0f}, {1.0f, false}},
      {"a stop dark", {59.0f, 5.0f, 100.0f}, {2.0f, false}},
      {"dark, highlights stop the stretch", {29.5f, 2.0f, 85.0f}, {3.0f, false}},
      {"nearly black", {5.0f, 0.0f, 10.0f}, {8.0f, false}},
      {"a stop bright", {186.5f, 150.0f, 250.0f}, {2.0f, true}},
      {"bright, shadows stop the stretch", {235.0f, 204.0f, 255.0f}, {5.0f, true}},
      {"nearly white", {254.0f, 250.0f, 255.0f}, {8.0f, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(exposure_correction(c.spread), c.expected) << c.name;
}

TEST(ExposureCorrection, StretchesAwayFromTheEndTheTonesWerePushedTo) {
  const GrayImage gray{{10.0f, 20.0f, 30.0f, 250.0f}, 2, 2};
  EXPECT_EQ(exposure_corrected(gray, {2.0f, false}).values, (std::vector<float>{20.0f, 40.0f, 60.0f, 500.0f}));
  // The bright direction computes 255 − (255 − v) × 2, so 10 becomes −235. Gray values may leave
  // 0..255; the 8-bit photo below is clamped.
  EXPECT_EQ(exposure_corrected(gray, {2.0f, true}).values, (std::vector<float>{-235.0f, -215.0f, -195.0f, 245.0f}));
  EXPECT_EQ(exposure_corrected(gray, {}), gray);

  const Rgb8Image photo{2, 1, {10, 20, 200, 250, 254, 255}};
  EXPECT_EQ(exposure_corrected(photo, {2.0f, false}).pixels, (std::vector<uint8_t>{20, 40, 255, 255, 255, 255}));
  EXPECT_EQ(exposure_corrected(photo, {2.0f, true}).pixels, (std::vector<uint8_t>{0, 0, 145, 245, 253, 255}));
}

}  // namespace
}  // namespace engine
