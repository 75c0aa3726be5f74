/*
 * Turns landmark chains and soft masks into directions, spans and weight profiles. For a mask, the
 * weighted centroid feeds the principal axis; an origin, axis and length such as the extent
 * function yields then place the 64 bins from which the arch profile is built. The crop functions
 * take the crop's top-left image position and measure at pixel centres, while the centroid and
 * axis functions use whole pixel indices. Empty or degenerate masks lead to an empty optional or a
 * fixed fallback.
 */
#include "portrait_retouching/face_reshaping/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Per bin, the sum of value × cross offset and the sum of values; their quotient is the mean
// offset, meaningful only where valid() holds.
struct ArchBins {
  std::array<float, kArchBins> offsets{};
  std::array<float, kArchBins> weights{};
  bool valid(std::size_t b) const { return weights[b] > 0.001f; }
};

ArchBins arch_bins(const FloatGrid& crop, int32_t x0, int32_t y0, WarpPoint origin, WarpPoint axis, WarpPoint cross,
                   float length) {
  ArchBins bins;
  for (std::size_t i = 0; i < crop.rows; ++i)
    for (std::size_t j = 0; j < crop.cols; ++j) {
      const float v = crop.at(i, j);
      // Written as a negation so that NaN elements are skipped too.
      if (!(v >= 0.05f)) continue;
      const WarpPoint p{static_cast<float>(x0 + static_cast<int32_t>(j)) + 0.5f - origin.x,
                        static_cast<float>(y0 + static_cast<int32_t>(i)) + 0.5f - origin.y};
      const float u = dot(axis, p) / length;
      // A zero length makes u infinite or NaN, which also fails here; the bins stay empty and the
      // peak falls back to 0.5.
      if (!(u >= 0.0f && u <= 1.0f)) continue;
      // u = 0.5 lands in bin 31, and only u = 1 reaches bin 63.
      const auto bin = std::min(static_cast<std::size_t>(std::floor(63.0f * u)), kArchBins - 1);
      bins.offsets[bin] += dot(p, cross) * v;
      bins.weights[bin] += v;
    }
  return bins;
}

// Where the bins' mean offset strays most from the chord between the first and last occupied bins.
float arch_peak(const ArchBins& bins) {
  // kArchBins, one past the last index, stands for "none found".
  std::size_t first = kArchBins;
  std::size_t last = kArchBins;
  for (std::size_t b = 0; b < kArchBins; ++b)
    if (bins.valid(b)) {
      if (first == kArchBins) first = b;
      last = b;
    }
  if (first == kArchBins) return 0.5f;
  // A single occupied bin has no chord, and the division by last − first below needs two.
  if (!(first < last)) return 0.5f;
  std::array<float, kArchBins> mean{};
  for (std::size_t b = 0; b < kArchBins; ++b) mean[b] = bins.valid(b) ? bins.offsets[b] / bins.weights[b] : 0.0f;
  std::size_t previous = first;
  for (std::size_t b = first + 1; b <= last; ++b) {
    if (!bins.valid(b)) continue;
    // Fills empty bins by linear interpolation between occupied neighbours: means 2 at bin 10 and
    // 6 at bin 14 give bin 11 the value 3. Both ends of the range are occupied, so no gap stays
    // open.
    for (std::size_t k = previous + 1; k < b; ++k)
      mean[k] = mean[previous] + static_cast<float>(k - previous) * (mean[b] - mean[previous]) / static_cast<float>(b - previous);
    previous = b;
  }
  float s = 0.0f;
  float t = 0.0f;
  for (std::size_t k = first; k <= last; ++k) {
    const float chord = mean[first] + static_cast<float>(k - first) / static_cast<float>(last - first) * (mean[last] - mean[first]);
    const float r = mean[k] - chord;
    // Squaring counts bends to either side of the chord alike and lets large ones dominate. The
    // result is a weighted mean position, not the single farthest bin: equal deviations at bins 20
    // and 40 alone give 30 / 63 ≈ 0.48.
    s += r * r;
    t += static_cast<float>(k) / 63.0f * r * r;
  }
  // A nearly straight line has no usable peak and gets the middle. The clamp also keeps peak and 1
  // − peak, both divisors in mask_arch_profile, well above zero.
  return s > 1e-6f ? std::clamp(t / s, 0.15f, 0.85f) : 0.5f;
}

}  // namespace

WarpPoint contour_normal(std::span<const WarpPoint> landmarks, const LandmarkChain& chain, uint8_t k, WarpPoint reference) {
  const auto found = std::find(chain.begin(), chain.end(), k);
  const std::size_t q = found == chain.end() ? 0 : static_cast<std::size_t>(found - chain.begin());
  // At either end of the chain the missing neighbour is replaced by the end point itself, giving a
  // one-sided tangent.
  const WarpPoint prev = landmarks[chain[q == 0 ? 0 : q - 1]];
  const WarpPoint next = landmarks[chain[std::min<std::size_t>(q + 1, chain.size() - 1)]];
  const WarpPoint t = (next - prev) / (length(next - prev) + 1e-8f);
  const WarpPoint p = landmarks[k];
  // Compares the two halves of the dot product of (t.y, −t.x) with the direction to the reference;
  // when it is not positive, the opposite normal is returned.
  if ((reference.x - p.x) * t.y > (reference.y - p.y) * t.x) return {t.y, -t.x};
  return {-t.y, t.x};
}

std::optional<WarpPoint> mask_weighted_centroid(const ClassMask& mask) {
  float w = 0.0f;
  float sx = 0.0f;
  float sy = 0.0f;
  for (std::size_t r = 0; r < mask.window.rows; ++r)
    for (std::size_t c = 0; c < mask.window.cols; ++c) {
      const float m = mask.window.at(r, c);
      if (!(m > 0.02f)) continue;
      w += m;
      sx += m * static_cast<float>(mask.left + c);
      sy += m * static_cast<float>(mask.top + r);
    }
  if (!(w >= 0.001f)) return std::nullopt;
  return WarpPoint{sx / w, sy / w};
}

std::optional<MaskAxis> mask_principal_axis(const ClassMask& mask) {
  const auto centroid = mask_weighted_centroid(mask);
  if (!centroid) return std::nullopt;
  const WarpPoint centre = *centroid;
  float w = 0.0f;
  float vx = 0.0f;
  float vy = 0.0f;
  float cxy = 0.0f;
  for (std::size_t r = 0; r < mask.window.rows; ++r)
    for (std::size_t c = 0; c < mask.window.cols; ++c) {
      const float m = mask.window.at(r, c);
      if (!(m > 0.02f)) continue;
      w += m;
      const float dx = static_cast<float>(mask.left + c) - centre.x;
      const float dy = static_cast<float>(mask.top + r) - centre.y;
      vx += m * dx * dx;
      vy += m * dy * dy;
      cxy += m * dx * dy;
    }
  // w cannot be zero here: the centroid used the same 0.02 cut and required a weight of at least
  // 0.001.
  vx /= w;
  vy /= w;
  cxy /= w;
  // The larger eigenvalue of the 2×2 covariance: vx = 9, vy = 1, cxy = 0 gives 5 + √(25 − 9) = 9.
  // The inner max absorbs a slightly negative root argument from rounding.
  const float lambda = (vx + vy) / 2.0f + std::sqrt(std::max((vx + vy) * (vx + vy) / 4.0f - (vx * vy - cxy * cxy), 0.0f));
  WarpPoint axis{1.0f, 0.0f};
  // (cxy, λ − vx) is the eigenvector for λ. When both parts vanish the spread is already
  // horizontal or equal in all directions, and the x axis stands.
  if (std::abs(cxy) > 1e-5f || std::abs(vx - lambda) > 1e-5f)
    axis = WarpPoint{cxy, lambda - vx} / std::max(std::sqrt(cxy * cxy + (lambda - vx) * (lambda - vx)), 1e-6f);
  return MaskAxis{centre, axis, {-axis.y, axis.x}, std::max(std::sqrt(std::max(lambda, 0.0f)), 6.0f)};
}

AxisSpan mask_extent_along_axis(const FloatGrid& crop, int32_t x0, int32_t y0, WarpPoint centre, WarpPoint axis, float g) {
  float tmin = std::numeric_limits<float>::max();
  float tmax = std::numeric_limits<float>::lowest();
  for (std::size_t i = 0; i < crop.rows; ++i)
    for (std::size_t j = 0; j < crop.cols; ++j) {
      if (!(crop.at(i, j) >= 0.05f)) continue;
      const float t = (static_cast<float>(x0 + static_cast<int32_t>(j)) + 0.5f - centre.x) * axis.x +
                      (static_cast<float>(y0 + static_cast<int32_t>(i)) + 0.5f - centre.y) * axis.y;
      tmin = std::min(tmin, t);
      tmax = std::max(tmax, t);
    }
  // A span from −20 to 30 gives r = 1.5, so the result starts at −21.5 and is 53 long. With no
  // element found, tmin and tmax keep their extreme start values and the fallback is taken.
  if (tmax > tmin + 2.0f) {
    const float r = 0.03f * (tmax - tmin);
    return {centre + (tmin - r) * axis, (tmax - tmin) + 2.0f * r};
  }
  return {centre - g * axis, 2.0f * g};
}

std::array<float, kArchBins> mask_arch_profile(const FloatGrid& crop, int32_t x0, int32_t y0, WarpPoint origin,
                                               WarpPoint axis, WarpPoint cross, float length) {
  const float peak = arch_peak(arch_bins(crop, x0, y0, origin, axis, cross, length));
  constexpr float kHalfPi = 1.5707964f;
  std::array<float, kArchBins> profile{};
  for (std::size_t k = 0; k < kArchBins; ++k) {
    const float z = static_cast<float>(k) / 63.0f;
    // Two quarter sine waves meet at 1 on the peak: with peak 0.25, z = 0.125 gives sin 45° ≈
    // 0.71.
    profile[k] = z <= peak ? std::sin(z * kHalfPi / peak) : std::sin((1.0f - z) * kHalfPi / (1.0f - peak));
  }
  return profile;
}

FloatGrid rotated_gaussian_map(std::size_t rows, std::size_t cols, int32_t x0, int32_t y0, WarpPoint centre,
                               float sigma1, float sigma2, WarpPoint axis1, WarpPoint axis2) {
  // The floor of 1 pixel avoids dividing by a zero or negative sigma.
  const float s1 = std::max(sigma1, 1.0f);
  const float s2 = std::max(sigma2, 1.0f);
  FloatGrid out(rows, cols);
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) {
      const WarpPoint d{static_cast<float>(x0 + static_cast<int32_t>(j)) + 0.5f - centre.x,
                        static_cast<float>(y0 + static_cast<int32_t>(i)) + 0.5f - centre.y};
      const float u = dot(d, axis1) / s1;
      const float v = dot(d, axis2) / s2;
      out.at(i, j) = std::exp(-0.5f * (u * u + v * v));
    }
  return out;
}

}  // namespace engine
