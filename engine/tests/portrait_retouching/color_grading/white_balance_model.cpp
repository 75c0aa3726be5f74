/*
 * Turns a temperature and a tint into one 3x3 matrix for linear sRGB and applies it to encoded
 * colours. The matrix comes from moving D65 along the daylight locus and off it, then scaling
 * Bradford cone responses by the ratio of the moved white to D65. Colours are decoded, multiplied,
 * clamped and encoded; the faded form blends that result back to the input near black and white.
 * Nothing is kept between calls, so a caller with many colours can build the matrix once and reuse
 * it.
 */
#include "portrait_retouching/color_grading/white_balance_model.h"

#include <algorithm>
#include <cmath>

namespace engine::testing {
namespace {

using Matrix3d = std::array<std::array<double, 3>, 3>;

constexpr Matrix3d kXyzToSrgb = {{{3.2404542, -1.5371385, -0.4985314},
                                  {-0.9692660, 1.8760108, 0.0415560},
                                  {0.0556434, -0.2040259, 1.0572252}}};
constexpr Matrix3d kBradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
constexpr Rgb3d kD65 = {0.95047, 1.0, 1.08883};
constexpr double kD65Mired = 1e6 / 6504.0;
// Temperature moves the white evenly in mired: t = -1 gives 153.75 - 95 = 58.75 mired, about 17000
// K, and t = 1 gives 248.75 mired, about 4020 K.
constexpr double kMiredPerTemperature = 95.0;
// Negative, so a positive tint puts the white below the locus, away from green.
constexpr double kDuvPerTint = -0.02;

Matrix3d multiply(const Matrix3d& a, const Matrix3d& b) {
  Matrix3d out{};
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c)
      for (size_t k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
  return out;
}

Rgb3d times(const Matrix3d& m, const Rgb3d& v) {
  Rgb3d out{};
  for (size_t r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
  return out;
}

Matrix3d inverse(const Matrix3d& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix3d out{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) {
      // The cyclic indices give each cofactor its sign and the transpose at once: r = 0, c = 1
      // yields m[2][1] * m[0][2] - m[2][2] * m[0][1]. There is no test for det = 0, so m must be
      // invertible.
      const size_t r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  }
  return out;
}

std::array<double, 2> daylight_xy(double kelvin) {
  const double k2 = kelvin * kelvin;
  const double k3 = k2 * kelvin;
  const double x = kelvin <= 7000.0 ? -4.6070e9 / k3 + 2.9678e6 / k2 + 0.09911e3 / kelvin + 0.244063
                                    : -2.0064e9 / k3 + 1.9018e6 / k2 + 0.24748e3 / kelvin + 0.237040;
  return {x, -3.0 * x * x + 2.87 * x - 0.275};
}

std::array<double, 2> xy_to_uv(double x, double y) {
  const double d = -2.0 * x + 12.0 * y + 3.0;
  return {4.0 * x / d, 6.0 * y / d};
}

std::array<double, 2> locus_uv(double mired) {
  const auto xy = daylight_xy(1e6 / mired);
  return xy_to_uv(xy[0], xy[1]);
}

Rgb3d white_xyz(double t, double s) {
  const double mired = kD65Mired + kMiredPerTemperature * t;
  // A central difference over 0.02 mired gives the direction of the locus; turned by a right angle
  // and divided by its length, it becomes the tint axis.
  const auto ahead = locus_uv(mired + 0.01);
  const auto behind = locus_uv(mired - 0.01);
  const double length = std::hypot(ahead[0] - behind[0], ahead[1] - behind[1]);
  std::array<double, 2> normal = {-(ahead[1] - behind[1]) / length, (ahead[0] - behind[0]) / length};
  // Positive duv points above the locus, towards green.
  if (normal[1] < 0.0) normal = {-normal[0], -normal[1]};
  const double sum = kD65[0] + kD65[1] + kD65[2];
  const auto d65_uv = xy_to_uv(kD65[0] / sum, kD65[1] / sum);
  const auto here = locus_uv(mired);
  // The formula's white at 6504 K is not exactly D65, so the step from anchor to here is added to
  // the true D65. At t = 0 the two are equal and the step is zero.
  const auto anchor = locus_uv(kD65Mired);
  const double u = d65_uv[0] + here[0] - anchor[0] + kDuvPerTint * s * normal[0];
  const double v = d65_uv[1] + here[1] - anchor[1] + kDuvPerTint * s * normal[1];
  const double d = 2.0 * u - 8.0 * v + 4.0;
  const double x = 3.0 * u / d;
  const double y = 2.0 * v / d;
  return {x / y, 1.0, (1.0 - x - y) / y};
}

}  // namespace

ExactAdaptation exact_white_balance_adaptation(double t, double s) {
  const Rgb3d target = times(kBradford, white_xyz(t, s));
  const Rgb3d source = times(kBradford, kD65);
  Matrix3d gain{};
  for (size_t i = 0; i < 3; ++i) gain[i][i] = target[i] / source[i];
  const Matrix3d cone = multiply(inverse(kBradford), multiply(gain, kBradford));
  // Read from the right: linear sRGB to XYZ, Bradford gains, back to linear sRGB. With t = s = 0
  // target equals source but for rounding, and the product is the identity to the same degree.
  return multiply(kXyzToSrgb, multiply(cone, inverse(kXyzToSrgb)));
}

namespace {

double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double encode(double v) {
  v = std::min(std::max(v, 0.0), 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double smoothstep_unit(double t) {
  t = std::min(std::max(t, 0.0), 1.0);
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

Rgb3d exact_white_balance_encoded(const Rgb3d& rgb, const ExactAdaptation& adaptation) {
  const Rgb3d adapted = times(adaptation, {decode(rgb[0]), decode(rgb[1]), decode(rgb[2])});
  return {encode(adapted[0]), encode(adapted[1]), encode(adapted[2])};
}

Rgb3d exact_white_balance_faded(const Rgb3d& rgb, const ExactAdaptation& adaptation) {
  const Rgb3d moved = exact_white_balance_encoded(rgb, adaptation);
  const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
  // Luma 0.01 gives 0.01 / 0.02 = 0.5, whose smoothstep is 0.5, so half the shift is kept. From
  // 0.02 to 0.98 the full shift applies, and at 0 or 1 none of it.
  const double fade = smoothstep_unit(luma / 0.02) * smoothstep_unit((1.0 - luma) / 0.02);
  Rgb3d out{};
  for (size_t c = 0; c < 3; ++c) out[c] = std::min(std::max(rgb[c] + fade * (moved[c] - rgb[c]), 0.0), 1.0);
  return out;
}

Rgb3d exact_white_balance_faded(const Rgb3d& rgb, double t, double s) {
  return exact_white_balance_faded(rgb, exact_white_balance_adaptation(t, s));
}

}  // namespace engine::testing
