/*
 * Turns the seven calibration sliders into one 3x3 matrix plus a separate shadow tint.
 * calibration_matrix moves the primaries in polar form around the white point, rescales them so
 * that equal red, green and blue still give white, and wraps the result in the ProPhoto and sRGB
 * conversions. apply_calibration builds that matrix once per image, then runs each pixel through
 * matrix, floor at 0 and tint. The tint comes last because its weight depends on the luminance of
 * the corrected pixel.
 */
#include "portrait_retouching/color_grading/calibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

// Chromaticity of the white (0.95047, 1, 1.08883) used in calibration_matrix: 0.95047 / 3.0393 and
// 1 / 3.0393. The kPrimaries radii and angles are measured from this point, so changing it alone
// would shift the primaries even with neutral sliders.
constexpr double kWhiteX = 0.31272662;
constexpr double kWhiteY = 0.32902312;

struct PolarPrimary {
  double radius;
  double angle;
};

// The sRGB primaries around the D65 white point: red, green, blue.
constexpr std::array<PolarPrimary, 3> kPrimaries = {{
    {0.32727483, 0.002984928},
    {0.2712756, 1.6177275},
    {0.31440958, -2.1147962},
}};

using Matrix3d = std::array<std::array<double, 3>, 3>;

// Inverse of the RGB-to-XYZ matrix that the unmoved primaries produce, so neutral sliders multiply
// out to nearly the identity.
constexpr Matrix3d kXyzToSrgb = {{
    {3.2404549, -1.5371389, -0.4985316},
    {-0.9692665, 1.8760110, 0.0415561},
    {0.0556434, -0.2040258, 1.0572252},
}};

Matrix3d multiply_d(const Matrix3d& a, const Matrix3d& b) {
  Matrix3d out{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  }
  return out;
}

double determinant_d(const Matrix3d& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cramer's rule for P x = w.
std::array<double, 3> solve_d(const Matrix3d& m, const std::array<double, 3>& w, double det) {
  // det is the determinant of m and must not be 0; calibration_matrix tests it before calling.
  std::array<double, 3> out{};
  for (size_t col = 0; col < 3; ++col) {
    Matrix3d replaced = m;
    for (size_t r = 0; r < 3; ++r) replaced[r][col] = w[r];
    out[col] = determinant_d(replaced) / det;
  }
  return out;
}

Matrix3d widen(const Matrix3f& m) {
  Matrix3d out{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) out[r][c] = m[r][c];
  }
  return out;
}

// One column of the primaries matrix: (x/y, 1, z/y) of a primary moved by its hue and saturation.
std::array<double, 3> moved_primary(const PolarPrimary& base, float hue, float sat) {
  // A full slider turns the primary by pi / 8, or 22.5 degrees.
  const double angle = base.angle + double{hue} * (std::numbers::pi / 4.0) * 0.5;
  // Saturation -1 halves the distance from white and +1 makes it 1.5 times as large.
  double radius = base.radius * (0.5 * double{sat} + 1.0);
  // A radius of 0 or less, reached from sat = -2 down, would collapse the primary onto white or
  // flip it to the opposite hue. The negated test also catches NaN.
  if (!(radius >= 1e-6)) radius = 1e-6;
  const double x = kWhiteX + radius * std::cos(angle);
  const double y = kWhiteY + radius * std::sin(angle);
  return {x / y, 1.0, (1.0 - x - y) / y};
}

Rgb3f apply_matrix(const Matrix3f& m, Rgb3f v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

void apply_shadow_tint(float* px, float tint) {
  const float y = grading_luminance(px[0], px[1], px[2]);
  // Falls smoothly from 1 at black to 0 at mid luminance: y = 0.25 gives 0.25.
  const float w = y < 0.5f ? (1.0f - 2.0f * y) * (1.0f - 2.0f * y) : 0.0f;
  if (!(w > 0.0f)) return;
  // At black with tint 1, k is 0.08: green loses 0.08 while red and blue gain 0.04 each, a magenta
  // cast. A negative tint reverses the signs and turns shadows green.
  const float k = w * tint * 0.08f;
  px[0] = std::max(px[0] + k * 0.5f, 0.0f);
  px[1] = std::max(px[1] - k, 0.0f);
  px[2] = std::max(px[2] + k * 0.5f, 0.0f);
}

}  // namespace

CalibrationValues calibration_values(const RetouchParams& p) {
  // Filled by position, and every field is a float, so this order must match the struct; a swapped
  // pair would still compile.
  return {p.calib_shadow_tint, p.calib_red_hue,  p.calib_red_sat, p.calib_green_hue,
          p.calib_green_sat,   p.calib_blue_hue, p.calib_blue_sat};
}

bool calibration_active(const CalibrationValues& v) {
  const std::array<float, 7> all = {v.shadow_tint, v.red_hue,  v.red_sat, v.green_hue,
                                    v.green_sat,   v.blue_hue, v.blue_sat};
  return std::any_of(all.begin(), all.end(), [](float x) { return std::fabs(x) >= 1e-5f; });
}

CalibrationMatrix calibration_matrix(const CalibrationValues& v) {
  const std::array<std::array<double, 3>, 3> columns = {
      moved_primary(kPrimaries[0], v.red_hue, v.red_sat),
      moved_primary(kPrimaries[1], v.green_hue, v.green_sat),
      moved_primary(kPrimaries[2], v.blue_hue, v.blue_sat),
  };
  Matrix3d primaries{};
  for (size_t r = 0; r < 3; ++r) {
    // moved_primary returns whole columns, hence the swapped indices.
    for (size_t c = 0; c < 3; ++c) primaries[r][c] = columns[c][r];
  }
  const double det = determinant_d(primaries);
  // Written as a negated test so that a NaN determinant also returns the default, whose present
  // flag is false.
  if (!(std::fabs(det) >= 1e-8)) return {};
  // Finds how much of each primary sums to the white point. This keeps greys neutral wherever the
  // primaries have moved.
  const std::array<double, 3> scales = solve_d(primaries, {0.95047, 1.0, 1.08883}, det);
  Matrix3d rgb_to_xyz = primaries;
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) rgb_to_xyz[r][c] *= scales[c];
  }
  const Matrix3d in_srgb = multiply_d(kXyzToSrgb, rgb_to_xyz);
  // Read from right to left: ProPhoto to sRGB, the moved primaries, then back to ProPhoto.
  // Everything stays in double until the final narrowing, which limits rounding error over the
  // chained products.
  const Matrix3d in_prophoto =
      multiply_d(multiply_d(widen(srgb_to_prophoto_matrix()), in_srgb), widen(prophoto_to_srgb_matrix()));
  CalibrationMatrix out{.present = true};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) out.matrix[r][c] = static_cast<float>(in_prophoto[r][c]);
  }
  return out;
}

WorkingRgb apply_calibration(const WorkingRgb& image, const CalibrationValues& values) {
  const CalibrationMatrix m = calibration_matrix(values);
  const bool tint = std::fabs(values.shadow_tint) > 1e-5f;
  return grading_map_pixels(image, [&](float* px, uint32_t, uint32_t) {
    if (m.present) {
      const Rgb3f moved = apply_matrix(m.matrix, {px[0], px[1], px[2]});
      // The matrix can push saturated colours below 0; they are floored before the tint measures
      // luminance.
      for (size_t c = 0; c < 3; ++c) px[c] = std::max(moved[c], 0.0f);
    }
    if (tint) apply_shadow_tint(px, values.shadow_tint);
  });
}

}  // namespace engine
