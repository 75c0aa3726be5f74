#include "portrait_retouching/color_grading/calibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

// Fitted by tools/white_balance/fit_white_balance.py; the GPU include is generated from the same file.
constexpr std::array<WhiteBalanceTable, 3> kWhiteBalanceTables = {{
#include "portrait_retouching/color_grading/white_balance_coefficients.inc"
}};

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
  const double angle = base.angle + double{hue} * (std::numbers::pi / 4.0) * 0.5;
  double radius = base.radius * (0.5 * double{sat} + 1.0);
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
  const float w = y < 0.5f ? (1.0f - 2.0f * y) * (1.0f - 2.0f * y) : 0.0f;
  if (!(w > 0.0f)) return;
  const float k = w * tint * 0.08f;
  px[0] = std::max(px[0] + k * 0.5f, 0.0f);
  px[1] = std::max(px[1] - k, 0.0f);
  px[2] = std::max(px[2] + k * 0.5f, 0.0f);
}

// The ramp clamped to 0..1 before the cubic; `to - from` may be negative.
float protection_step(float from, float to, float v) {
  const float t = clamp_unit((v - from) / (to - from));
  return t * t * (3.0f - 2.0f * t);
}

using Exponents = std::array<uint8_t, 5>;  // of r, g, b, t, s

// The exponents of the 252 monomials in table order: 1, then each degree's products of the variables with
// non-decreasing indices in nested-loop order, each made from a monomial of the degree below times a
// variable at or after its last one.
constexpr std::array<Exponents, kWhiteBalanceTerms> white_balance_exponents() {
  std::array<Exponents, kWhiteBalanceTerms> out{};
  std::array<uint8_t, kWhiteBalanceTerms> last{};
  size_t n = 1;
  size_t begin = 0;
  size_t end = 1;
  for (int degree = 1; degree <= 5; ++degree) {
    const size_t next = n;
    for (size_t m = begin; m < end; ++m) {
      for (uint8_t i = last[m]; i < 5; ++i) {
        out[n] = out[m];
        ++out[n][i];
        last[n++] = i;
      }
    }
    begin = next;
    end = n;
  }
  return out;
}

constexpr std::array<Exponents, kWhiteBalanceTerms> kWhiteBalanceExponents = white_balance_exponents();

constexpr size_t kColourMonomials = 56;  // of degree 0..5 in r, g, b

// The monomials free of t and s, in table order.
constexpr std::array<Exponents, kColourMonomials> colour_monomials() {
  std::array<Exponents, kColourMonomials> out{};
  size_t k = 0;
  for (const Exponents& e : kWhiteBalanceExponents) {
    if (e[3] == 0 && e[4] == 0) out[k++] = e;
  }
  return out;
}

constexpr std::array<Exponents, kColourMonomials> kColourMonomialExponents = colour_monomials();

// Slot of a colour monomial r^i g^j b^k among the 56 of degree up to 5.
constexpr size_t colour_slot(const Exponents& e) { return (size_t{e[0]} * 6 + e[1]) * 6 + e[2]; }

float power_of(float v, uint8_t exponent) {
  float out = 1.0f;
  for (uint8_t i = 0; i < exponent; ++i) out *= v;
  return out;
}

}  // namespace

PreparedWhiteBalance prepare_white_balance(float temperature, float tint) {
  const float t = std::min(std::max(temperature, -1.0f), 1.0f);
  const float s = std::min(std::max(tint, -1.0f), 1.0f);
  std::array<std::array<double, kColourSlots>, 3> sums{};
  for (size_t n = 0; n < kWhiteBalanceTerms; ++n) {
    const Exponents& e = kWhiteBalanceExponents[n];
    const double slider = double{power_of(t, e[3])} * power_of(s, e[4]);
    for (size_t c = 0; c < 3; ++c) sums[c][colour_slot(e)] += kWhiteBalanceTables[c][n] * slider;
  }
  PreparedWhiteBalance out{};
  for (size_t c = 0; c < 3; ++c) {
    for (size_t k = 0; k < kColourSlots; ++k) out.coefficients[c][k] = static_cast<float>(sums[c][k]);
  }
  return out;
}

Rgb3f white_balance_polynomial(const PreparedWhiteBalance& prepared, Rgb3f encoded) {
  std::array<std::array<float, 6>, 3> powers{};
  for (size_t c = 0; c < 3; ++c) {
    powers[c][0] = 1.0f;
    for (size_t i = 1; i < 6; ++i) powers[c][i] = powers[c][i - 1] * encoded[c];
  }
  Rgb3f out{};
  for (const Exponents& e : kColourMonomialExponents) {
    const float f = powers[0][e[0]] * powers[1][e[1]] * powers[2][e[2]];
    for (size_t c = 0; c < 3; ++c) out[c] += prepared.coefficients[c][colour_slot(e)] * f;
  }
  return out;
}

CalibrationValues calibration_values(const RetouchParams& p) {
  return {p.calib_shadow_tint, p.calib_red_hue,  p.calib_red_sat, p.calib_green_hue,
          p.calib_green_sat,   p.calib_blue_hue, p.calib_blue_sat};
}

bool calibration_active(const CalibrationValues& v) {
  const std::array<float, 7> all = {v.shadow_tint, v.red_hue,  v.red_sat, v.green_hue,
                                    v.green_sat,   v.blue_hue, v.blue_sat};
  return std::any_of(all.begin(), all.end(), [](float x) { return std::fabs(x) >= 1e-5f; });
}

bool white_balance_active(const RetouchParams& params) {
  return std::fabs(params.global_temperature) > 1e-5f || std::fabs(params.global_tint) > 1e-5f;
}

CalibrationMatrix calibration_matrix(const CalibrationValues& v) {
  const std::array<std::array<double, 3>, 3> columns = {
      moved_primary(kPrimaries[0], v.red_hue, v.red_sat),
      moved_primary(kPrimaries[1], v.green_hue, v.green_sat),
      moved_primary(kPrimaries[2], v.blue_hue, v.blue_sat),
  };
  Matrix3d primaries{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) primaries[r][c] = columns[c][r];
  }
  const double det = determinant_d(primaries);
  if (!(std::fabs(det) >= 1e-8)) return {};
  const std::array<double, 3> scales = solve_d(primaries, {0.95047, 1.0, 1.08883}, det);
  Matrix3d rgb_to_xyz = primaries;
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) rgb_to_xyz[r][c] *= scales[c];
  }
  const Matrix3d in_srgb = multiply_d(kXyzToSrgb, rgb_to_xyz);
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
      for (size_t c = 0; c < 3; ++c) px[c] = std::max(moved[c], 0.0f);
    }
    if (tint) apply_shadow_tint(px, values.shadow_tint);
  });
}

Rgb3f white_balance_pixel(const PreparedWhiteBalance& prepared, Rgb3f pixel) {
  const Rgb3f linear = apply_matrix(prophoto_to_srgb_matrix(), pixel);
  const Rgb3f rgb = {srgb_encode(linear[0]), srgb_encode(linear[1]), srgb_encode(linear[2])};
  const Rgb3f moved = white_balance_polynomial(prepared, rgb);
  const float luma = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
  const float p = protection_step(0.0f, 0.02f, luma) * protection_step(1.0f, 0.98f, luma);
  Rgb3f out{};
  for (size_t c = 0; c < 3; ++c) out[c] = srgb_decode(clamp_unit(rgb[c] + p * (moved[c] - rgb[c])));
  return apply_matrix(srgb_to_prophoto_matrix(), out);
}

Rgb3f white_balance_pixel(Rgb3f pixel, float temperature, float tint) {
  return white_balance_pixel(prepare_white_balance(temperature, tint), pixel);
}

WorkingRgb apply_white_balance(const WorkingRgb& image, float temperature, float tint) {
  const PreparedWhiteBalance prepared = prepare_white_balance(temperature, tint);
  return grading_map_pixels(image, [&](float* px, uint32_t, uint32_t) {
    const Rgb3f out = white_balance_pixel(prepared, {px[0], px[1], px[2]});
    std::copy(out.begin(), out.end(), px);
  });
}

const std::array<WhiteBalanceTable, 3>& white_balance_tables() { return kWhiteBalanceTables; }

}  // namespace engine
