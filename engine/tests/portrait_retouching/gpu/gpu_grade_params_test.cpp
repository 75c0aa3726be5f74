// The GPU grading's parameter record and uniform block: values derived by the CPU grading's functions,
// and each field at its byte offset with zero padding.
#include "portrait_retouching/color_grading/gpu_grade_params.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "portrait_retouching/color_grading/calibration.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_curve_tables.h"

namespace engine {
namespace {

// Copies one table out of the flat array, where tables lie end to end: index 2 starts at 2 *
// kCurveTableEntries. The index must be below kCurveTableCount and is not checked. As the tests
// below use it, 0 is the tone regions, 1 the RGB points, 2 red, 3 green and 5 luma.
std::vector<float> table(const ColorGradeParams& params, std::size_t index) {
  const auto first = params.curves.begin() + static_cast<std::ptrdiff_t>(index * kCurveTableEntries);
  return {first, first + kCurveTableEntries};
}

// Brings a CPU table to the type that table() returns, so EXPECT_EQ compares all entries exactly.
std::vector<float> as_vector(const CurveTable& t) { return {t.begin(), t.end()}; }

TEST(GpuGradeParams, DefaultsGiveNeutralValuesAndIdentityTables) {
  const WorkingRgb image = testing::noise_image(8, 6, 1);
  const ColorGradeParams params = build_color_grade_params(image, RetouchParams{});
  EXPECT_EQ(params.width, 8u);
  EXPECT_EQ(params.height, 6u);
  EXPECT_EQ(params.scalars.exp_mul, 1.0f);
  EXPECT_EQ(params.scalars.contrast_g, 1.0f);
  EXPECT_EQ(params.scalars.brightness_amt, 0.0f);
  EXPECT_EQ(params.scalars.dehaze_airlight, 1.0f);
  EXPECT_EQ(params.scalars.toe_gamma, 1.0f);
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (std::size_t i = 0; i < 9; ++i) {
    // The calibration may be off by 1e-6 from the identity, while the white balance must equal it
    // exactly.
    EXPECT_NEAR(params.calibration[i], identity[i], 1e-6f) << i;
    EXPECT_EQ(params.white_balance[i], identity[i]) << i;
  }
  // An assertion rather than an expectation, because the loops below index by these counts and
  // would read past a shorter array.
  ASSERT_EQ(params.curves.size(), kCurveTableCount * kCurveTableEntries);
  for (std::size_t k = 0; k < kCurveTableCount; ++k)
    for (std::size_t i = 0; i < kCurveTableEntries; ++i)
      ASSERT_EQ(params.curves[k * kCurveTableEntries + i], static_cast<float>(i) / 255.0f) << k << " " << i;
}

TEST(GpuGradeParams, ScalarsFollowTheirRules) {
  // The first three values are slider inputs, the last three the scalars expected from them in the
  // same order.
  struct Case {
    float exposure, contrast, brightness;
    float exp_mul, contrast_g, brightness_amt;
  };
  // Exposure is a power of two: 1 gives 2, while 0.000005 is treated as none and gives 1. Contrast
  // 0.4 gives 1 + 0.4 / 2 = 1.2, but 3 and -2 stop at 2.0 and 0.5. Brightness is multiplied by 26,
  // so 0.5 gives 13.
  const Case cases[] = {
      {1.0f, 3.0f, 0.5f, 2.0f, 2.0f, 13.0f},
      {-0.5f, -2.0f, -1.0f, std::exp2(-0.5f), 0.5f, -26.0f},
      {0.000005f, 0.4f, 0.0f, 1.0f, 1.2f, 0.0f},
  };
  const WorkingRgb image = testing::noise_image(4, 4, 2);
  for (const Case& c : cases) {
    RetouchParams p;
    p.exposure = c.exposure;
    p.contrast = c.contrast;
    p.color_brightness = c.brightness;
    const ColorGradeScalars s = build_color_grade_params(image, p).scalars;
    // Tolerates a few units in the last place, yet still tells the exposure threshold apart: 2 to
    // the power 0.000005 is about 1.0000035, some 29 float steps above 1.
    EXPECT_FLOAT_EQ(s.exp_mul, c.exp_mul) << c.exposure;
    EXPECT_FLOAT_EQ(s.contrast_g, c.contrast_g) << c.contrast;
    EXPECT_FLOAT_EQ(s.brightness_amt, c.brightness_amt) << c.brightness;
  }
}

TEST(GpuGradeParams, CalibrationAirlightAndCurvesComeFromTheCpuGrading) {
  const WorkingRgb image = testing::noise_image(64, 48, 3);
  RetouchParams p;
  p.calib_red_hue = 0.4f;
  p.calib_blue_sat = -0.3f;
  p.dehaze = 0.6f;
  p.curve_lights = 0.3f;
  p.curve_red_points = {{0.0f, 0.0f}, {0.4f, 0.55f}, {1.0f, 1.0f}};
  p.curve_luma_points = {{0.0f, 0.1f}, {1.0f, 0.9f}};
  const ColorGradeParams params = build_color_grade_params(image, p);

  const CalibrationMatrix matrix = calibration_matrix(calibration_values(p));
  // Confirms that the two calibration sliders really produce a matrix before its elements are
  // compared.
  ASSERT_TRUE(matrix.present);
  // The record holds the matrix row by row: i = 5 is row 1, column 2.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(params.calibration[i], matrix.matrix[i / 3][i % 3]) << i;
  EXPECT_EQ(params.scalars.dehaze_airlight, grading_airlight(image, p));
  // Dehazing has to bring the airlight below its neutral 1.0; otherwise the equality above could
  // hold with both sides neutral.
  EXPECT_LT(params.scalars.dehaze_airlight, 1.0f);

  // The 0.3 in second place is curve_lights; the three other tone regions stay at zero.
  EXPECT_EQ(table(params, 0), as_vector(tone_region_lut({0.0f, 0.3f, 0.0f, 0.0f})));
  // No RGB points were set, so this table stays the identity although its neighbours are curves.
  EXPECT_EQ(table(params, 1), as_vector(identity_curve_table()));
  EXPECT_EQ(table(params, 2), as_vector(curve_points_to_lut(p.curve_red_points)));
  EXPECT_EQ(table(params, 5), as_vector(curve_points_to_lut(p.curve_luma_points)));
  EXPECT_NE(table(params, 5), as_vector(identity_curve_table()));
}

TEST(GpuGradeParams, AThreePointIdentityListIsBuiltAsACurve) {
  RetouchParams p;
  // All three points lie on the diagonal, but the list still goes through the curve fit. The
  // shortcut to the exact identity table is shown by the two-point green list, whose ends are off
  // by no more than 0.000005.
  p.curve_rgb_points = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
  p.curve_green_points = {{0.0f, 0.000004f}, {1.0f, 0.999995f}};  // within the identity tolerance
  const ColorGradeParams params = build_color_grade_params(testing::noise_image(4, 4, 4), p);
  EXPECT_EQ(table(params, 1), as_vector(curve_points_to_lut(p.curve_rgb_points)));
  EXPECT_NE(table(params, 1), as_vector(identity_curve_table()));  // the fitted line rounds differently
  EXPECT_EQ(table(params, 3), as_vector(identity_curve_table()));
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The caller must keep offset + 4 within the block.
float float_at(const std::array<std::byte, kColorGradeBlockBytes>& block, std::size_t offset) {
  float v = 0.0f;
  std::memcpy(&v, block.data() + offset, 4);
  return v;
}

// Also used for the padding: comparing the raw word with 0 demands that all bits are clear, where
// a float comparison would let -0.0 pass.
uint32_t word_at(const std::array<std::byte, kColorGradeBlockBytes>& block, std::size_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, block.data() + offset, 4);
  return v;
}

TEST(GpuGradeParams, PackingPutsEachFieldAtItsOffsetWithZeroPadding) {
  ColorGradeParams params;
  params.width = 640;
  params.height = 480;
  params.calibration = {1.1f, 1.2f, 1.3f, 2.1f, 2.2f, 2.3f, 3.1f, 3.2f, 3.3f};
  // Every scalar distinct: 100, 101, ... in block order.
  std::array<float, 36> scalars{};
  // With a different value in each scalar, two swapped or shifted fields cannot go unnoticed at
  // the offsets checked below.
  for (std::size_t i = 0; i < scalars.size(); ++i) scalars[i] = 100.0f + static_cast<float>(i);
  // The cast compiles only while ColorGradeScalars is trivially copyable and exactly as large as
  // 36 floats, so adding a scalar means updating this array and the offsets below.
  params.scalars = std::bit_cast<ColorGradeScalars>(scalars);
  // Three values per colour, hue first and luminance last: red starts at 200 and orange at 203.
  for (std::size_t i = 0; i < 24; ++i) params.hsl[i] = 200.0f + static_cast<float>(i);
  params.white_balance = {4.1f, 4.2f, 4.3f, 5.1f, 5.2f, 5.3f, 6.1f, 6.2f, 6.3f};
  const auto block = pack_color_grade_block(params);

  EXPECT_EQ(word_at(block, 0), 640u);
  EXPECT_EQ(word_at(block, 4), 480u);
  struct Field {
    std::size_t offset;
    float value;
    const char* name;
  };
  // Matrix rows start 16 bytes apart and hold three floats. The scalars begin in the free fourth
  // place of the last calibration row, so scalar k lies at 60 + 4k: exp_mul, k = 3, is at 72 with
  // 103. HSL value k lies at 208 + 4k, so the last one, k = 23, is at 300.
  const Field fields[] = {
      {16, 1.1f, "calib_0.x"}, {20, 1.2f, "calib_0.y"}, {24, 1.3f, "calib_0.z"}, {32, 2.1f, "calib_1.x"},
      {40, 2.3f, "calib_1.z"}, {48, 3.1f, "calib_2.x"}, {56, 3.3f, "calib_2.z"}, {60, 100.0f, "shadow_tint"},
      {64, 101.0f, "temp"}, {68, 102.0f, "tint"}, {72, 103.0f, "exp_mul"}, {76, 104.0f, "contrast_g"},
      {80, 105.0f, "brightness_amt"}, {84, 106.0f, "dehaze"}, {88, 107.0f, "dehaze_airlight"},
      {92, 108.0f, "blacks"}, {96, 109.0f, "whites"}, {100, 110.0f, "toe_gamma"}, {104, 111.0f, "vibrance"},
      {108, 112.0f, "saturation"}, {112, 113.0f, "grain_amount"}, {116, 114.0f, "vignette_amount"},
      {120, 115.0f, "vignette_midpoint"}, {124, 116.0f, "hue_center"}, {128, 117.0f, "hue_range"},
      {132, 118.0f, "smoothness"}, {136, 119.0f, "hue_shift"}, {140, 120.0f, "sat_shift"},
      {144, 121.0f, "lum_shift"}, {148, 122.0f, "sh_hue"}, {156, 124.0f, "sh_lum"}, {160, 125.0f, "mt_hue"},
      {172, 128.0f, "hi_hue"}, {184, 131.0f, "gl_hue"}, {192, 133.0f, "gl_lum"}, {196, 134.0f, "blending"},
      {200, 135.0f, "balance"}, {208, 200.0f, "hsl red hue"}, {220, 203.0f, "hsl orange hue"},
      {300, 223.0f, "hsl magenta lum"}, {304, 4.1f, "wb_0.x"}, {312, 4.3f, "wb_0.z"}, {320, 5.1f, "wb_1.x"},
      {336, 6.1f, "wb_2.x"}, {344, 6.3f, "wb_2.z"},
  };
  for (const Field& f : fields) EXPECT_EQ(float_at(block, f.offset), f.value) << f.name << " at " << f.offset;
  // The gaps lie after the image size, after the first two calibration rows, after the scalars and
  // after each white balance row.
  for (std::size_t padding : {8u, 12u, 28u, 44u, 204u, 316u, 332u, 348u, 352u})
    EXPECT_EQ(word_at(block, padding), 0u) << "padding at " << padding;
}

TEST(GpuGradeParams, PackingABuiltRecordCarriesItsValues) {
  RetouchParams p;
  p.exposure = 1.0f;
  p.hsl_blue_lum = -0.25f;
  p.cg_highlight_sat = 0.7f;
  const auto block = pack_color_grade_block(build_color_grade_params(testing::noise_image(5, 3, 5), p));
  EXPECT_EQ(word_at(block, 0), 5u);
  EXPECT_EQ(word_at(block, 4), 3u);
  // Exposure 1 arrives as its multiplier, 2 to the power 1, not as the slider value.
  EXPECT_EQ(float_at(block, 72), 2.0f);
  // Blue is colour 5 counted from 0 and luminance its third value, so the index is 5 * 3 + 2 = 17
  // and the byte offset 276.
  EXPECT_EQ(float_at(block, 208 + 17 * 4), -0.25f);
  EXPECT_EQ(float_at(block, 176), 0.7f);
  EXPECT_EQ(float_at(block, 120), 0.5f);  // the vignette midpoint's default
  // This and the next two are the diagonal of the untouched white balance: one row (16 bytes) and
  // one column (4 bytes) further each time, 20 bytes in all.
  EXPECT_EQ(float_at(block, 304), 1.0f);
  EXPECT_EQ(float_at(block, 324), 1.0f);
  EXPECT_EQ(float_at(block, 344), 1.0f);
}

TEST(GpuGradeParams, TheWhiteBalanceRowsAreTheSlidersAdaptation) {
  RetouchParams p;
  p.global_temperature = 0.4f;
  p.global_tint = -0.2f;
  const ColorGradeParams params = build_color_grade_params(testing::noise_image(4, 4, 2), p);
  const Matrix3f adaptation = white_balance_adaptation(0.4f, -0.2f);
  float off_identity = 0.0f;
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(params.white_balance[i], adaptation[i / 3][i % 3]) << i;
    // Indices 0, 4 and 8 are the diagonal, where the identity has 1; elsewhere it has 0.
    off_identity = std::max(off_identity, std::abs(params.white_balance[i] - (i % 4 == 0 ? 1.0f : 0.0f)));
  }
  // Proves that the sliders moved the matrix, so the exact matches above are not a comparison of
  // two identities.
  EXPECT_GT(off_identity, 0.01f);
  const auto block = pack_color_grade_block(params);
  EXPECT_EQ(float_at(block, 304), adaptation[0][0]);
  // Row 1, column 2 lies at 304 + 16 + 8 = 328. Checking elements off the diagonal ties the block
  // to row order, which the diagonal alone could not show.
  EXPECT_EQ(float_at(block, 328), adaptation[1][2]);
  EXPECT_EQ(float_at(block, 340), adaptation[2][1]);
}

}  // namespace
}  // namespace engine
