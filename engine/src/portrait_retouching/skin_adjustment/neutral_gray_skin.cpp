/*
 * Builds a skin mask for a face region and evens the skin's brightness under it.
 * neutral_gray_face_mask samples the parsing in image coordinates, and its grid is what
 * neutral_gray_smooth expects beside the region. The smoothing compares each pixel's encoded luma
 * with a guided-filter base, averages the scaled difference over a smaller box and turns it into
 * one gray value for all three channels. The radii follow the region's size, so a small face and a
 * large one are treated in proportion between fixed limits.
 */
#include "portrait_retouching/skin_adjustment/neutral_gray_skin.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "portrait_retouching/color_grading/tone_equalizer.h"

namespace engine {
namespace {

constexpr uint32_t kNeutralGraySkinClass = 1;
constexpr std::array<uint32_t, 8> kNeutralGrayFeatureClasses{2, 3, 4, 5, 6, 11, 12, 13};
// Guided-filter regularisation on squared encoded luma: variation with a variance well above it,
// about 0.017 in luma, stays in the base as an edge, and weaker variation is smoothed out of it.
constexpr float kNeutralGrayEps = 0.0003f;

Rgb3f neutral_gray_multiply(const Matrix3f& m, const Rgb3f& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Soft light of the W3C compositing rules, base i and blend g.
float neutral_gray_soft_light(float i, float g) {
  if (g <= 0.5f) return i - (1.0f - 2.0f * g) * i * (1.0f - i);
  // Both pieces give 0.5 at i = 0.25, so the curve has no jump there; the polynomial also avoids
  // the steep slope of the square root near 0.
  const float darkened = i <= 0.25f ? ((16.0f * i - 12.0f) * i + 4.0f) * i : std::sqrt(i);
  return i + (2.0f * g - 1.0f) * (darkened - i);
}

uint32_t neutral_gray_radius(float scaled, uint32_t low, uint32_t high) {
  return std::clamp(static_cast<uint32_t>(std::round(scaled)), low, high);
}

}  // namespace

FloatGrid neutral_gray_face_mask(uint32_t width, uint32_t height, int32_t x0, int32_t y0,
                                 const FaceParsingEntry& parsing) {
  FloatGrid mask(height, width);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, 4), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      // Samples at the pixel centre: region row 0 with y0 = 100 reads the parsing at y = 100.5.
      const float y = static_cast<float>(y0) + static_cast<float>(i) + 0.5f;
      for (std::size_t k = 0; k < width; ++k) {
        const float x = static_cast<float>(x0) + static_cast<float>(k) + 0.5f;
        float features = 0.0f;
        for (uint32_t id : kNeutralGrayFeatureClasses) {
          const float p = sample_face_mask_512(parsing, id, x, y);
          features = p > features ? p : features;
        }
        const float value = sample_face_mask_512(parsing, kNeutralGraySkinClass, x, y) - features;
        // The comparison also turns a NaN into 0, so the mask holds no negative or undefined
        // weights.
        mask.at(i, k) = value > 0.0f ? value : 0.0f;
      }
    }
  });
  return mask;
}

NeutralGrayRadii neutral_gray_radii(uint32_t width, uint32_t height) {
  // The floor of 1 lets an empty region yield the smallest radii, 20 and 8. A smaller side of 600
  // gives 39 and 13.
  const float side = static_cast<float>(std::max<uint32_t>(std::min(width, height), 1));
  return {neutral_gray_radius(0.065f * side, 20, 64), neutral_gray_radius(0.022f * side, 8, 24)};
}

float neutral_gray_value(float smoothedDetail) { return std::clamp(smoothedDetail + 0.5f, 0.26f, 0.74f); }

std::expected<WorkingRgb, std::string> neutral_gray_smooth(const WorkingRgb& region, const FloatGrid& mask,
                                                           float strength) {
  if (mask.rows != region.height || mask.cols != region.width)
    return std::unexpected(std::string("neutral gray mask 尺寸与 ROI 不一致"));
  const std::size_t count = std::size_t{region.width} * region.height;
  const NeutralGrayRadii radii = neutral_gray_radii(region.width, region.height);

  std::vector<Rgb3f> linear(count);
  std::vector<Rgb3f> encoded(count);
  std::vector<float> luma(count);
  for (std::size_t p = 0; p < count; ++p) {
    linear[p] = neutral_gray_multiply(prophoto_to_srgb_matrix(),
                                      {region.data[p * 3], region.data[p * 3 + 1], region.data[p * 3 + 2]});
    for (std::size_t c = 0; c < 3; ++c) encoded[p][c] = srgb_encode(linear[p][c]);
    luma[p] = 0.2126f * encoded[p][0] + 0.7152f * encoded[p][1] + 0.0722f * encoded[p][2];
  }
  const std::vector<float> base =
      guided_filter_self(luma, count, region.width, region.height, radii.base, kNeutralGrayEps);
  std::vector<float> detail(count);
  // Positive where the pixel is darker than its base. A pixel 0.01 darker gives 0.12, hence gray
  // 0.62; past 0.02 the limit of 0.74 is reached.
  for (std::size_t p = 0; p < count; ++p) detail[p] = (base[p] - luma[p]) * 12.0f;
  const std::vector<float> smoothed = box_mean_integral(detail, count, region.width, region.height, radii.detail);

  // Starting from a copy leaves the skipped pixels below exactly as they came, without a trip
  // through sRGB and back.
  WorkingRgb out = region;
  for (std::size_t p = 0; p < count; ++p) {
    const float weight = std::clamp(mask.values[p], 0.0f, 1.0f) * strength;
    if (weight <= 0.00001f) continue;
    const float gray = neutral_gray_value(smoothed[p]);
    Rgb3f evened{};
    for (std::size_t c = 0; c < 3; ++c) {
      const float i = encoded[p][c];
      // Floored at 0 before the matrix; no upper limit is applied here.
      evened[c] = std::max(linear[p][c] + weight * (neutral_gray_soft_light(i, gray) - i), 0.0f);
    }
    const Rgb3f working = neutral_gray_multiply(srgb_to_prophoto_matrix(), evened);
    std::copy(working.begin(), working.end(), out.data.begin() + static_cast<std::ptrdiff_t>(p * 3));
  }
  return out;
}

}  // namespace engine
