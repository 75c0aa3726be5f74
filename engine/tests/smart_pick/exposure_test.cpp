// The exposure check: sensitivity reading, the 5 × 5 deviation, patch sizes and connectivity, the bright
// and dark thresholds of both routes, and whole photos through both routes with their log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "smart_pick/exposure_check.h"
#include "smart_pick/exposure_common.h"
#include "smart_pick/raw_exposure.h"
#include "smart_pick/smart_pick_images.h"
#include "smart_pick/smart_pick_params.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::exposure_params;
using testing::LogCapture;

// Tests the exposure check from its parts up to whole photos. A pixel counts when it is near the
// end of the range and its 5 × 5 deviation is low; such pixels form patches, patches under a
// minimum size are dropped, and the remaining share of the photo is compared with a threshold set
// by the sensitivity. The 8-bit route also judges the overall tones, by mean and percentiles. The
// helpers are pinned down with tiny inputs first, so a failure in a whole-photo case alone points
// at how the parts are combined.
TEST(SmartPickSensitivity, IndexIsReadAsSigned32Bit) {
  // Indexes from 0x80000000 up are negative as signed numbers and fall to weak, while large
  // positive ones are held at strong.
  const struct {
    uint32_t index;
    Sensitivity level;
  } cases[] = {{0, Sensitivity::weak},          {1, Sensitivity::standard},    {2, Sensitivity::strong},
               {0x7FFFFFFF, Sensitivity::strong}, {0x80000000, Sensitivity::weak}, {0xFFFFFFFF, Sensitivity::weak}};
  for (const auto& c : cases) EXPECT_EQ(sensitivity_level(c.index), c.level) << c.index;
}

TEST(LocalStd5x5, RepeatsEdgesIntoTheWindow) {
  // A spike of 25 in the corner of a 5 × 5 image: the corner window sees it 9 times (rows and columns −2 and
  // −1 repeat row and column 0), the centre window once, the far corner never.
  std::vector<float> values(25, 0.0f);
  values[0] = 25.0f;
  const std::vector<float> deviation = local_std_5x5(values, 5, 5);
  ASSERT_EQ(deviation.size(), 25u);
  // The deviation is √(mean of squares − mean²) over all 25 samples, not 24: here √(225 − 81) =
  // 12.
  EXPECT_FLOAT_EQ(deviation[0], 12.0f);              // mean 9, mean of squares 225
  EXPECT_FLOAT_EQ(deviation[12], std::sqrt(24.0f));  // mean 1, mean of squares 25
  EXPECT_FLOAT_EQ(deviation[24], 0.0f);

  // A 4 × 3 image is smaller than the window, so repeated edges have to fill it, and a constant
  // image must still give exactly 0.
  EXPECT_EQ(local_std_5x5(std::vector<float>(12, 7.5f), 4, 3), std::vector<float>(12, 0.0f));
}

TEST(MinPatchSize, AtLeast180ButNeverTheWholePhoto) {
  // The size is pixels × fraction, raised to 180, then held to one less than the pixel count, and
  // never below 1. For 100 pixels the floor of 180 drops to 99; for one pixel the cap would be 0
  // and 1 is used.
  const struct {
    size_t pixels;
    float fraction;
    size_t expected;
  } cases[] = {
      {512 * 512, 0.00055f, 180},  // 144 below the floor
      {200 * 150, 0.00032f, 180},
      {1000000, 0.00055f, 550},    // only photos above 512 × 512 reach past 180
      {100, 0.00044f, 99},         // a 10 × 10 photo
      {1, 0.00044f, 1},            // a 1 × 1 photo
      {0, 0.00044f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(min_patch_size(c.pixels, c.fraction), c.expected) << c.pixels;
}

struct Square {
  size_t x0, y0, side;
};

// Squares may touch or overlap, as pixels are simply set to 1. They must lie inside the mask,
// because the indexes are not checked.
std::vector<uint8_t> mask_with_squares(size_t width, size_t height, std::vector<Square> squares) {
  std::vector<uint8_t> mask(width * height, 0);
  for (const auto& [x0, y0, side] : squares) {
    for (size_t y = y0; y < y0 + side; ++y) {
      for (size_t x = x0; x < x0 + side; ++x) mask[y * width + x] = 1;
    }
  }
  return mask;
}

TEST(LargeComponentFraction, CountsOnlyPatchesOfTheMinimumSize) {
  constexpr size_t kSide = 512;
  // The fraction is taken over all pixels of the mask, 262144 here, not over the marked ones, so
  // the 14 × 14 square gives 196 / 262144 ≈ 0.00075.
  constexpr float kN = kSide * kSide;
  // Neighbours across a corner belong together: the squares at (0, 0) and (10, 10) touch
  // diagonally and add up to 200 pixels, past the minimum of 180. With column 10 left empty
  // between them, two squares of 100 pixels both stay below it.
  const struct {
    const char* name;
    std::vector<uint8_t> mask;
    float expected;
  } cases[] = {
      {"13 x 13 square is below 180", mask_with_squares(kSide, kSide, {{100, 100, 13}}), 0.0f},
      {"14 x 14 square counts", mask_with_squares(kSide, kSide, {{100, 100, 14}}), 196 / kN},
      {"two 10 x 10 squares joined at a corner are one patch", mask_with_squares(kSide, kSide, {{0, 0, 10}, {10, 10, 10}}),
       200 / kN},
      {"two 10 x 10 squares a column apart are two small ones", mask_with_squares(kSide, kSide, {{0, 0, 10}, {11, 0, 10}}),
       0.0f},
      {"small patches beside a large one", mask_with_squares(kSide, kSide, {{0, 0, 20}, {300, 300, 5}}), 400 / kN},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(large_component_fraction(c.mask, kSide, kSide, 180), c.expected) << c.name;

  const std::vector<uint8_t> full(100, 1);
  // The patch covers the whole image and still counts, which is why min_patch_size stays below the
  // pixel count for small photos.
  EXPECT_FLOAT_EQ(large_component_fraction(full, 10, 10, 99), 1.0f);
  EXPECT_FLOAT_EQ(large_component_fraction(full, 10, 9, 1), 0.0f) << "a mask that is not width x height";
}

TEST(ExposureMasks, BrightAndDarkLevelsAndFlatnessBySensitivity) {
  using enum Sensitivity;
  // Each row is a one-pixel image run through both masks, so a bright row also proves that the
  // dark mask stays empty. At strong, luma 250 counts and 249 does not, and 8 counts and 9 does
  // not. Higher sensitivity also tolerates more deviation: 1.35 is too rough at standard but flat
  // at strong.
  const struct {
    float luma;
    float deviation;
    Sensitivity level;
    bool bright;
    bool dark;
  } cases[] = {
      {252, 0, standard, true, false},  {252, 0, weak, false, false},   {250, 0, strong, true, false},
      {249, 0, strong, false, false},   {255, 1.35f, standard, false, false},  // 1.35 is not below 1.35
      {255, 1.35f, strong, true, false}, {255, 1.1f, weak, false, false},      {255, 1.09f, weak, true, false},
      {5, 0, standard, false, true},    {5, 0, weak, false, false},     {8, 1.6f, strong, false, true},
      {9, 0, strong, false, false},
  };
  for (const auto& c : cases) {
    const std::vector<float> luma{c.luma};
    const std::vector<float> deviation{c.deviation};
    // The braces build a vector with one element, 0 or 1; parentheses would make it a vector of
    // that length.
    EXPECT_EQ(bright_flat_mask(luma, deviation, c.level), std::vector<uint8_t>{c.bright})
        << c.luma << " " << c.deviation << " " << static_cast<int>(c.level);
    EXPECT_EQ(dark_flat_mask(luma, deviation, c.level), std::vector<uint8_t>{c.dark})
        << c.luma << " " << c.deviation << " " << static_cast<int>(c.level);
  }
}

TEST(ExposureMasks, RawClipsOnEveryChannel) {
  using enum Sensitivity;
  // All three channels have to be clipped, so the lowest one decides for highlights and the
  // highest one for shadows. The highlight level rises with sensitivity (0.945, 0.975, 0.992 in
  // the log lines below), which is why 0.97 clips at weak but not at standard. The shadow level
  // rises too, from 0.0011 at standard to 0.0018 at strong, and there it lets more pixels in.
  const struct {
    std::array<float, 3> rgb;
    float deviation;
    Sensitivity level;
    bool high;
    bool low;
  } cases[] = {
      {{1.0f, 1.0f, 0.97f}, 0, standard, false, false},  // 0.97 < 0.975
      {{1.0f, 1.0f, 0.97f}, 0, weak, true, false},
      {{0.975f, 0.975f, 0.975f}, 0, standard, true, false},
      {{1.0f, 1.0f, 1.0f}, 0.0045f, standard, false, false},  // not flat
      {{1.0f, 1.0f, 1.0f}, 0.0055f, strong, true, false},
      {{0.0011f, 0.0f, 0.0f}, 0, standard, false, true},
      {{0.0011f, 0.0f, 0.0f}, 0, weak, false, false},
      {{0.0018f, 0.0018f, 0.0f}, 0, strong, false, true},
  };
  for (const auto& c : cases) {
    const std::vector<float> deviation{c.deviation};
    EXPECT_EQ(raw_clipped_high_mask(c.rgb, deviation, c.level), std::vector<uint8_t>{c.high}) << c.rgb[2];
    EXPECT_EQ(raw_clipped_low_mask(c.rgb, deviation, c.level), std::vector<uint8_t>{c.low}) << c.rgb[0];
  }
}

TEST(ProphotoLuminance, WeightsTheProphotoPrimariesAndFloorsAtZero) {
  // Five interleaved pixels: pure red, green and blue isolate one weight each, white gives their
  // sum of 1, and negative red, possible in linear data, must come out as 0.
  const std::vector<float> rgb{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, -1, 0, 0};
  const std::vector<float> y = prophoto_luminance(rgb, 5);
  const std::vector<float> expected{0.2880402f, 0.7118741f, 0.0000857f, 0.2880402f + 0.7118741f + 0.0000857f, 0.0f};
  ASSERT_EQ(y.size(), expected.size());
  for (size_t i = 0; i < y.size(); ++i) EXPECT_FLOAT_EQ(y[i], expected[i]) << i;
}

// A photo measured with both checks on at one sensitivity, and the flags it should get.
struct WholePhotoCase {
  const char* name;
  DecodedImage photo;
  uint32_t sensitivity;
  ExposureFlags expected;
};

// Both checks run at the case's sensitivity and both flags are compared, so a flag raised wrongly
// at the opposite end fails the case as well.
void expect_flags(std::span<const WholePhotoCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(smart_pick_exposure_check(c.photo, "p.jpg", exposure_params(true, c.sensitivity, true, c.sensitivity)),
              c.expected)
        << c.name;
  }
}

TEST(ExposureCheck8Bit, WholePhotosAtEachSensitivity) {
  using testing::gray_photo;
  using testing::solid_photo;
  // The patches lie beside mid-grey, so that the photo as a whole is not bright (dark).
  // Film grain on white: luma 255 and 252 alternating, a 5 × 5 deviation of about 1.5 away from the edges.
  const DecodedImage grain = gray_photo(128, 64, [](uint32_t x, uint32_t y) -> uint8_t {
    if (x >= 64) return 128;
    // A window holds 13 pixels of one value and 12 of the other, a deviation of 3 × √(13 × 12) /
    // 25 ≈ 1.499. That is above the 1.35 already refused at standard, yet still flat at strong.
    return (x + y) % 2 ? 252 : 255;
  });
  // Columns 18 and 19 see the gray half through the window and are not flat. That leaves 18 × 20 =
  // 360 bright pixels, more than the 180 a patch needs and 45 % of the photo.
  const DecodedImage luma_252 = gray_photo(40, 20, [](uint32_t x, uint32_t) -> uint8_t { return x < 20 ? 252 : 128; });
  DecodedImage white_square = solid_photo(512, 512, 128, 128, 128);
  for (uint32_t y = 200; y < 213; ++y) {
    // 13 × 13 is 169 pixels, under the minimum patch of 180 even before the rough border is taken
    // off, so the highlight is ignored at strong too.
    for (uint32_t x = 200; x < 213; ++x) std::fill_n(&white_square.u8()[(y * 512 + x) * 3], 3, 255);
  }
  const WholePhotoCase cases[] = {
      {"white at weak", solid_photo(64, 48, 255, 255, 255), 0, {true, false}},
      {"white at strong", solid_photo(64, 48, 255, 255, 255), 2, {true, false}},
      {"black at weak", solid_photo(64, 48, 0, 0, 0), 0, {false, true}},
      {"mid gray", solid_photo(64, 48, 128, 128, 128), 2, {false, false}},
      {"1 x 1 white", solid_photo(1, 1, 255, 255, 255), 1, {true, false}},
      {"luma 252 at standard", luma_252, 1, {true, false}},
      {"luma 252 at weak", luma_252, 0, {false, false}},
      {"grain at standard", grain, 1, {false, false}},
      {"grain at strong", grain, 2, {true, false}},
      {"13 x 13 highlight", white_square, 2, {false, false}},
      {"large photo reduced to 512", solid_photo(1500, 700, 255, 255, 255), 1, {true, false}},
  };
  expect_flags(cases);
}

TEST(ExposureCheck8Bit, APhotoSqueezedIntoTheDarkOrBrightEndIsUnderOrOverExposed) {
  using testing::gray_photo;
  // Fine 1-pixel stripes: no flat patch anywhere, only the tones tell.
  const auto stripes = [](uint8_t a, uint8_t b) {
    // Any window mixes both values, and stripes 30 apart deviate by about 14.7, far from flat. The
    // mean is (a + b) / 2, as the 200 columns split evenly.
    return gray_photo(200, 100, [=](uint32_t x, uint32_t) -> uint8_t { return x % 2 ? a : b; });
  };
  // Stripes of a and b with a band of 4 % of the photo at `band`: how far its highlights (shadows) reach.
  const auto banded = [](uint8_t a, uint8_t b, uint8_t band) {
    return gray_photo(200, 100, [=](uint32_t x, uint32_t y) -> uint8_t {
      // Four rows of 100 are more than 1 % of the photo, so the 99th percentile (the 1st in a
      // bright photo) falls on the band and not on the stripes.
      if (y < 4) return band;
      return x % 2 ? a : b;
    });
  };
  // A photo needs both an extreme mean and no reach past the middle. Highlights at 127 leave a
  // dark photo under-exposed and 128 clears it; for a bright one, shadows at 129 flag it and 128
  // clears it. The mean limits move towards the middle as sensitivity rises: 35 passes at weak and
  // is flagged at standard.
  const WholePhotoCase cases[] = {
      {"mean 25 at weak", stripes(10, 40), 0, {false, true}},
      {"mean 35 at weak", stripes(20, 50), 0, {false, false}},
      {"mean 35 at standard", stripes(20, 50), 1, {false, true}},
      {"mean 45 at standard", stripes(30, 60), 1, {false, false}},
      {"mean 45 at strong", stripes(30, 60), 2, {false, true}},
      {"dark with lamps at 230", banded(5, 30, 230), 2, {false, false}},
      {"dark with lamps at 127", banded(5, 30, 127), 2, {false, true}},
      {"dark with lamps at 128", banded(5, 30, 128), 2, {false, false}},
      {"mean 235 at weak", stripes(220, 250), 0, {true, false}},
      {"mean 220 at weak", stripes(205, 235), 0, {false, false}},
      {"mean 220 at standard", stripes(205, 235), 1, {true, false}},
      {"bright with shadows at 20", banded(225, 250, 20), 2, {false, false}},
      {"bright with shadows at 129", banded(225, 250, 129), 2, {true, false}},
      {"bright with shadows at 128", banded(225, 250, 128), 2, {false, false}},
  };
  expect_flags(cases);
  // Capturing starts after the table has run, so its log lines do not mix with the two expected
  // here. 整体过亮 and 整体过暗 mean too bright and too dark overall: the first is reported with the 1st
  // percentile, the second with the 99th.
  LogCapture log;
  smart_pick_exposure_check(stripes(10, 40), "/a/暗.jpg", exposure_params(true, 1, true, 1));
  EXPECT_EQ(log.lines_containing("[smart_pick_exposure_tone]"),
            (std::vector<std::string>{
                "[INFO] vexilo_ai_native::smart_pick::analysis - [smart_pick_exposure_tone] path=/a/暗.jpg mean=25.0 "
                "p1=10.0 整体过亮=false",
                "[INFO] vexilo_ai_native::smart_pick::analysis - [smart_pick_exposure_tone] path=/a/暗.jpg mean=25.0 "
                "p99=40.0 整体过暗=true"}));
}

TEST(ExposureCheck8Bit, LogsEachEnabledCheckAndSkipsDisabledOnes) {
  LogCapture log;
  const DecodedImage white = testing::solid_photo(64, 48, 255, 255, 255);
  // The two checks get different sensitivities, so the logged thresholds, 0.0650 and 0.0480, show
  // that each reads its own setting.
  EXPECT_EQ(smart_pick_exposure_check(white, "/a/白.jpg", exposure_params(true, 1, true, 2)), (ExposureFlags{true, false}));
  EXPECT_EQ(log.lines_containing("[smart_pick_exposure_jpg]"),
            (std::vector<std::string>{
                "[INFO] vexilo_ai_native::smart_pick::analysis - [smart_pick_exposure_jpg] path=/a/白.jpg over_frac=1.0000 "
                "th=0.0650 sens=1",
                "[INFO] vexilo_ai_native::smart_pick::analysis - [smart_pick_exposure_jpg] path=/a/白.jpg under_frac=0.0000 "
                "th=0.0480 sens=2"}));

  EXPECT_EQ(smart_pick_exposure_check(white, "/a/b.jpg", exposure_params(false, 1, true, 0)), (ExposureFlags{false, false}));
  EXPECT_EQ(smart_pick_exposure_check(white, "/a/c.jpg", exposure_params(false, 1, false, 0)), (ExposureFlags{}));
  // A disabled check must not write a line at all; returning false alone would not show that it
  // was skipped. The search text relies on the fraction following the path directly.
  EXPECT_TRUE(log.lines_containing("/a/b.jpg over_frac").empty());
  EXPECT_EQ(log.lines_containing("/a/b.jpg under_frac").size(), 1u);
  EXPECT_TRUE(log.lines_containing("/a/c.jpg").empty());
}

LinearRgbF32 linear_solid(uint32_t width, uint32_t height, float value) {
  // Three floats per pixel, interleaved. Widening the width first keeps the product out of 32-bit
  // arithmetic.
  return {width, height, std::vector<float>(size_t{width} * height * 3, value)};
}

TEST(ExposureCheckRaw, ClippedLinearImagesAndShortBuffers) {
  LogCapture log;
  EXPECT_EQ(smart_pick_exposure_check(linear_solid(32, 24, 1.0f), exposure_params(true, 1, true, 1)),
            (ExposureFlags{true, false}));
  EXPECT_EQ(smart_pick_exposure_check(linear_solid(32, 24, 0.0f), exposure_params(true, 1, true, 1)),
            (ExposureFlags{false, true}));
  EXPECT_EQ(smart_pick_exposure_check(linear_solid(32, 24, 0.5f), exposure_params(true, 2, true, 2)), (ExposureFlags{}));

  // 2303 floats instead of 32 × 24 × 3 = 2304. Measured, this white image would be over-exposed; a
  // buffer of the wrong length raises no flag instead.
  LinearRgbF32 short_buffer = linear_solid(32, 24, 1.0f);
  short_buffer.data.pop_back();
  EXPECT_EQ(smart_pick_exposure_check(short_buffer, exposure_params(true, 0, true, 2)), (ExposureFlags{}));
  EXPECT_EQ(smart_pick_exposure_check(linear_solid(0, 0, 1.0f), exposure_params(true, 0, false, 2)), (ExposureFlags{}));

  const std::vector<std::string> lines = log.lines_containing("[smart_pick_exposure_raw]");
  const std::string prefix = "[INFO] vexilo_ai_native::smart_pick::raw_exposure - [smart_pick_exposure_raw] ";
  // The order is part of the test: over before under within a call. Four calls with both checks
  // and one with the over check alone make nine lines, so the short buffer and the empty image are
  // logged too, with a fraction of 0.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       prefix + "over_frac=1.0000 th=0.0650 min_clip=0.975 sens=1",
                       prefix + "under_frac=0.0000 th=0.0780 max_clip=0.0011 sens=1",
                       prefix + "over_frac=0.0000 th=0.0650 min_clip=0.975 sens=1",
                       prefix + "under_frac=1.0000 th=0.0780 max_clip=0.0011 sens=1",
                       prefix + "over_frac=0.0000 th=0.0400 min_clip=0.992 sens=2",
                       prefix + "under_frac=0.0000 th=0.0480 max_clip=0.0018 sens=2",
                       prefix + "over_frac=0.0000 th=0.0880 min_clip=0.945 sens=0",
                       prefix + "under_frac=0.0000 th=0.0480 max_clip=0.0018 sens=2",
                       prefix + "over_frac=0.0000 th=0.0880 min_clip=0.945 sens=0",
                   }));
}

}  // namespace
}  // namespace engine
