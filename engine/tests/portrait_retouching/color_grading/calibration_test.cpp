/*
 * Checks the primary calibration in two stages: the matrix it builds from the slider values, then
 * the pass that applies it to pixels. The matrix tests carry linear sRGB red through it and
 * measure where the result lands on the xy chromaticity plane, as an angle and a distance from the
 * white point. The pass tests cover the shadow tint, unusable matrices, empty images and thread
 * counts.
 */
#include "portrait_retouching/color_grading/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::uniform_working;

// The chromaticity that the XYZ weights below give to linear sRGB (1, 1, 1): 0.95047 / 3.0393 and
// 1 / 3.0393. If the weights change, this pair must change with them, or angles and distances are
// measured from the wrong centre.
constexpr double kD65X = 0.31272662;
constexpr double kD65Y = 0.32902312;

// The xy chromaticity of the red primary after calibration: linear sRGB red carried through the matrix
// (moved back into linear sRGB) and into XYZ.
std::array<double, 2> calibrated_red_xy(const CalibrationValues& values) {
  const CalibrationMatrix m = calibration_matrix(values);
  const Matrix3f& to_prophoto = srgb_to_prophoto_matrix();
  const Matrix3f& to_srgb = prophoto_to_srgb_matrix();
  std::array<double, 3> pro{};
  // Column 0 is the matrix times (1, 0, 0), so this is pure sRGB red in ProPhoto, the space the
  // calibration matrix works in.
  for (size_t r = 0; r < 3; ++r) pro[r] = to_prophoto[r][0];
  std::array<double, 3> moved{};
  for (size_t r = 0; r < 3; ++r) moved[r] = m.matrix[r][0] * pro[0] + m.matrix[r][1] * pro[1] + m.matrix[r][2] * pro[2];
  std::array<double, 3> srgb{};
  for (size_t r = 0; r < 3; ++r) srgb[r] = to_srgb[r][0] * moved[0] + to_srgb[r][1] * moved[1] + to_srgb[r][2] * moved[2];
  // Standard linear sRGB to XYZ (D65).
  const double x = 0.4124564 * srgb[0] + 0.3575761 * srgb[1] + 0.1804375 * srgb[2];
  const double y = 0.2126729 * srgb[0] + 0.7151522 * srgb[1] + 0.0721750 * srgb[2];
  const double z = 0.0193339 * srgb[0] + 0.1191920 * srgb[1] + 0.9503041 * srgb[2];
  return {x / (x + y + z), y / (x + y + z)};
}

// Red lies almost level with the white point, at an angle near 0, so a turn of pi / 8 stays far
// from the jump of atan2 at pi and two angles can simply be subtracted.
double polar_angle(const std::array<double, 2>& xy) { return std::atan2(xy[1] - kD65Y, xy[0] - kD65X); }
double polar_radius(const std::array<double, 2>& xy) { return std::hypot(xy[0] - kD65X, xy[1] - kD65Y); }

TEST(CalibrationMatrix, AllZeroIsTheIdentity) {
  const CalibrationMatrix m = calibration_matrix({});
  ASSERT_TRUE(m.present);
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(m.matrix[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
  }
}

// Hue 1 must be a pure rotation of 22.5 degrees: the angle grows while the distance from white
// stays the same.
TEST(CalibrationMatrix, RedHueTurnsThePrimaryAnEighthOfPi) {
  const std::array<double, 2> base = calibrated_red_xy({});
  const std::array<double, 2> turned = calibrated_red_xy({.red_hue = 1.0f});
  EXPECT_NEAR(polar_angle(turned) - polar_angle(base), std::numbers::pi / 8.0, 1e-4);
  EXPECT_NEAR(polar_radius(turned), polar_radius(base), 1e-5);
}

TEST(CalibrationMatrix, RedSaturationMinusOneHalvesTheDistance) {
  const std::array<double, 2> base = calibrated_red_xy({});
  const std::array<double, 2> faded = calibrated_red_xy({.red_sat = -1.0f});
  EXPECT_NEAR(polar_radius(faded), polar_radius(base) * 0.5, 1e-5);
  EXPECT_NEAR(polar_angle(faded), polar_angle(base), 1e-4);
}

TEST(CalibrationMatrix, CollapsedPrimariesGiveNoMatrixAndNoChange) {
  // Saturation -2 (outside the clamped range) shrinks every primary onto the white point.
  const CalibrationValues collapsed{.red_sat = -2.0f, .green_sat = -2.0f, .blue_sat = -2.0f};
  // With all three primaries on one point they span no colour space, so the pass must hand back
  // its input exactly.
  EXPECT_FALSE(calibration_matrix(collapsed).present);
  const WorkingRgb image = uniform_working(2, 2, {0.3f, 0.6f, 0.9f});
  EXPECT_EQ(apply_calibration(image, collapsed).data, image.data);
}

struct ShadowTintCase {
  const char* name;
  Rgb3f pixel;
  Rgb3f expected;
};

// The tint fades out with luminance and is gone at 0.5. On black the negative push on green stops
// at 0.
TEST(ApplyCalibration, ShadowTint) {
  const ShadowTintCase cases[] = {
      {"black gains magenta, green stays at 0", {0.0f, 0.0f, 0.0f}, {0.04f, 0.0f, 0.04f}},
      {"luminance 0.5 is untouched", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
      {"bright pixels are untouched", {0.9f, 0.8f, 0.7f}, {0.9f, 0.8f, 0.7f}},
  };
  for (const ShadowTintCase& c : cases) {
    const WorkingRgb out = apply_calibration(uniform_working(1, 1, c.pixel), {.shadow_tint = 1.0f});
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out.data[i], c.expected[i], 1e-5f) << c.name << " channel " << i;
  }
}

TEST(ApplyCalibration, EmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(67, 41);
  testing::expect_empty_and_thread_count_free(
      [](const WorkingRgb& in) {
        return apply_calibration(in, {.shadow_tint = 0.3f, .red_hue = -0.5f, .green_sat = 0.4f, .blue_hue = 0.2f});
      },
      image);
}

}  // namespace
}  // namespace engine
