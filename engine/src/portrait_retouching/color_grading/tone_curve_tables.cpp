/*
 * Turns curve points or four region sliders into a table of output levels over inputs 0 to 1, and
 * reads such a table with linear interpolation. Points become knots, then tangents, then Hermite
 * samples; sliders add scaled bumps to the identity line, whose ends are then eased into 0 and 1.
 * Both routes give the same table type, so curve_table_lookup serves either.
 */
#include "portrait_retouching/color_grading/tone_curve_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

float table_level(std::size_t i) { return static_cast<float>(i) / 255.0f; }

// Fritsch–Carlson tangents: zero where the curve turns, limited so that no segment overshoots.
std::vector<float> monotone_tangents(const std::vector<CurvePoint>& k) {
  const std::size_t n = k.size();
  std::vector<float> secant(n - 1, 0.0f);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float dx = k[i + 1].x - k[i].x;
    // Knots at nearly the same x keep a secant of 0, which flattens both their tangents below
    // instead of dividing by almost 0.
    if (std::fabs(dx) >= 1e-8f) secant[i] = (k[i + 1].y - k[i].y) / dx;
  }
  std::vector<float> m(n, 0.0f);
  m[0] = secant[0];
  m[n - 1] = secant[n - 2];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    m[i] = secant[i - 1] * secant[i] <= 0.0f ? 0.0f : (secant[i - 1] + secant[i]) / 2.0f;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (std::fabs(secant[i]) < 1e-8f) {
      m[i] = 0.0f;
      m[i + 1] = 0.0f;
      continue;
    }
    const float alpha = m[i] / secant[i];
    const float beta = m[i + 1] / secant[i];
    const float norm = alpha * alpha + beta * beta;
    // Secants 0.5 and 3.5 give tangents 0.5 and 2, so the first segment has alpha 1, beta 4 and
    // norm 17; scaling by 3/√17 brings them to about 0.36 and 1.46. A later segment only shrinks
    // the shared tangent, so earlier segments stay within the limit.
    if (norm > 9.0f) {
      const float tau = 3.0f / std::sqrt(norm);
      m[i] = tau * alpha * secant[i];
      m[i + 1] = tau * beta * secant[i];
    }
  }
  return m;
}

float hermite_at(const std::vector<CurvePoint>& k, const std::vector<float>& m, float t) {
  if (t <= k.front().x) return k.front().y;
  if (t >= k.back().x) return k.back().y;
  // The search stops at the last segment, so k[i + 1] exists; it relies on knots in ascending x.
  std::size_t i = 0;
  while (i + 2 < k.size() && k[i + 1].x <= t) ++i;
  const float h = k[i + 1].x - k[i].x;
  if (h < 1e-8f) return k[i].y;
  const float s = (t - k[i].x) / h;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // The tangents are slopes per unit of x, so h rescales them to the segment's own 0 to 1 range.
  const float value = (2 * s3 - 3 * s2 + 1) * k[i].y + (s3 - 2 * s2 + s) * h * m[i] + (-2 * s3 + 3 * s2) * k[i + 1].y +
                      (s3 - s2) * h * m[i + 1];
  return std::clamp(value, 0.0f, 1.0f);
}

// sin(πd)·exp(−((d − c)/0.6)²) inside 0 < d < 1.
double region_shape(double d, double centre) {
  if (d <= 0.0 || d >= 1.0) return 0.0;
  const double u = (d - centre) / 0.6;
  return std::sin(std::numbers::pi * d) * std::exp(-u * u);
}

double region_peak(double centre) {
  double peak = 0.0;
  for (int i = 1; i <= 199; ++i) peak = std::max(peak, region_shape(i / 200.0, centre));
  return peak;
}

// The shape divided by its peak over the 1/200 grid, the peaks taken once.
double normalised_region(double d, double centre) {
  static const double dark_peak = region_peak(0.2);
  static const double bright_peak = region_peak(0.8);
  // Only the centres 0.2 and 0.8 have a matching peak here; another centre would need its own.
  const double peak = centre < 0.5 ? dark_peak : bright_peak;
  return peak > 0.0 ? region_shape(d, centre) / peak : 0.0;
}

double smooth_step3(double u) { return u * u * (3.0 - 2.0 * u); }

double soft_limits(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // The easing meets the line at 0.02 and 0.98 without a jump: 0.01 becomes 0.005 and 0.99 becomes
  // 0.995.
  if (x < 0.02) return x * smooth_step3(x / 0.02);
  if (x > 0.98) return x + (1.0 - x) * smooth_step3((x - 0.98) / 0.02);
  return x;
}

}  // namespace

CurveTable identity_curve_table() {
  CurveTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = table_level(i);
  return table;
}

CurveTable curve_points_to_lut(std::span<const CurvePoint> points) {
  const std::vector<CurvePoint> knots = curve_knots(points);
  if (knots.size() < 2) return identity_curve_table();
  const std::vector<float> tangents = monotone_tangents(knots);
  CurveTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = hermite_at(knots, tangents, table_level(i));
  return table;
}

CurveTable tone_region_lut(const ToneRegionSliders& sliders) {
  CurveTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double x = static_cast<double>(i) / 255.0;
    // Each slider acts on its own span: shadows 0 to 0.45, darks 0 to 0.85, lights 0.15 to 1,
    // highlights 0.55 to 1. The shape peaks near 1, so shadows at 1 lift by about 0.126 at most.
    const double lifted = x + 0.126 * sliders.shadows * normalised_region(x / 0.45, 0.2) +
                          0.238 * sliders.darks * normalised_region(x / 0.85, 0.2) +
                          0.238 * sliders.lights * normalised_region((x - 0.15) / 0.85, 0.8) +
                          0.126 * sliders.highlights * normalised_region((x - 0.55) / 0.45, 0.8);
    table[i] = static_cast<float>(soft_limits(lifted));
  }
  return table;
}

float curve_table_lookup(const CurveTable& table, float v) {
  // A NaN reads as 0.
  const float x = v > 0.0f ? std::min(v, 1.0f) * 255.0f : 0.0f;
  // The cap keeps i + 1 inside the table: v = 1 gives x = 255, i = 254 and f = 1, which reads the
  // last entry exactly.
  const auto i = std::min<std::size_t>(static_cast<std::size_t>(x), 254);
  const float f = x - static_cast<float>(i);
  return table[i] * (1.0f - f) + table[i + 1] * f;
}

}  // namespace engine
