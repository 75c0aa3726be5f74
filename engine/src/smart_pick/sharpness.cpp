/*
 * Rates sharpness from the second derivatives (Laplacian) and first derivatives (Sobel) of a gray
 * image. Both measures walk the same interior pixels, those with a full 3 × 3 neighbourhood, and
 * average over the matching count. The fused score divides each measure by its share of the
 * threshold, multiplies the results and takes the root that fits the number of factors. A smaller
 * second image can add a third factor.
 */
#include "smart_pick/sharpness.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// Keeps the divisions by the threshold and by its square root finite when th is 0 or negative.
constexpr float kMinThreshold = 0.001f;
// Takes over only at the extreme: 0.001 × (1/32)² is about 0.00000098, just under this floor.
constexpr float kMinSecondaryNormaliser = 0.000001f;
constexpr float kMinSideRatio = 1.0f / 32.0f;
constexpr float kCentreShare = 0.55f;

// Calls visit(row_above, row, row_below, x) for every interior pixel, row by row.
template <class Visit>
void for_each_interior(const GrayImage& gray, Visit visit) {
  const float* values = gray.values.data();
  // The bound is y + 1 < height because height - 1 would wrap around for an image without rows.
  for (size_t y = 1; y + 1 < gray.height; ++y) {
    const float* above = values + (y - 1) * gray.width;
    const float* row = values + y * gray.width;
    const float* below = values + (y + 1) * gray.width;
    for (size_t x = 1; x + 1 < gray.width; ++x) visit(above, row, below, x);
  }
}

size_t interior_count(const GrayImage& gray) {
  // Returns before the unsigned subtractions below could wrap. The result equals the number of
  // visits: 4 × 3 pixels have 2.
  if (gray.width < 3 || gray.height < 3) return 0;
  return (gray.width - 2) * (gray.height - 2);
}

// The side ratio of the secondary image to the primary one, 1/32..1.
float side_ratio(uint32_t primary_side, uint32_t secondary_side) {
  if (primary_side == 0) return 1.0f;
  const float ratio =
      static_cast<float>(std::min(secondary_side, primary_side)) / static_cast<float>(primary_side);
  // Sides of 1024 and 512 give 0.5; a secondary side of 0 gives 1/32 instead of 0.
  return std::min(std::max(ratio, kMinSideRatio), 1.0f);
}

uint32_t centre_side(size_t side) {
  const uint32_t wanted = round_u32(kCentreShare * static_cast<float>(side));
  return std::min(std::max(wanted, 3u), static_cast<uint32_t>(side));
}

}  // namespace

float laplacian_variance(const GrayImage& gray) {
  const size_t m = interior_count(gray);
  if (m == 0) return 0;
  float sum = 0;
  float sum_sq = 0;
  for_each_interior(gray, [&](const float* above, const float* row, const float* below, size_t x) {
    // Zero on flat areas and on even ramps, so only changes of slope add to the variance.
    const float l = above[x] + below[x] + row[x - 1] + row[x + 1] - 4.0f * row[x];
    sum += l;
    sum_sq += l * l;
  });
  const float mean = sum / static_cast<float>(m);
  const float mean_sq = sum_sq / static_cast<float>(m);
  // Rounding can push the difference slightly below 0, and a negative factor would make the root
  // in the fused score NaN.
  return std::max(mean_sq - mean * mean, 0.0f);
}

float tenengrad(const GrayImage& gray) {
  const size_t m = interior_count(gray);
  if (m == 0) return 0;
  float sum = 0;
  for_each_interior(gray, [&](const float* above, const float* row, const float* below, size_t x) {
    // Not divided by the kernel weights: a horizontal ramp rising by 1 per pixel gives gx = 8.
    const float gx = (above[x + 1] + 2.0f * row[x + 1] + below[x + 1]) - (above[x - 1] + 2.0f * row[x - 1] + below[x - 1]);
    const float gy = (below[x - 1] + 2.0f * below[x] + below[x + 1]) - (above[x - 1] + 2.0f * above[x] + above[x + 1]);
    sum += std::sqrt(gx * gx + gy * gy);
  });
  return sum / static_cast<float>(m);
}

std::optional<SharpnessMeasure> measure_sharpness(const GrayImage& primary, const GrayImage* secondary, float th,
                                                  uint32_t primary_side, uint32_t secondary_side) {
  if (!primary.measurable()) return std::nullopt;
  const float threshold = std::max(th, kMinThreshold);
  const float r = side_ratio(primary_side, secondary_side);
  // The threshold shrinks with the square of the side ratio: at r = 0.5 the secondary image is
  // held to a quarter of it.
  const float secondary_normaliser = std::max(threshold * r * r, kMinSecondaryNormaliser);

  SharpnessMeasure measure;
  measure.lap1 = laplacian_variance(primary);
  measure.ten = tenengrad(primary);
  // The variance is in squared gray units and Tenengrad in plain ones, hence the square root. With
  // a threshold of 100, lap1 = 400 and ten = 20 give 4 × 2 = 8, and a score of about 2.83 without
  // a secondary image.
  float product = (measure.lap1 / threshold) * (measure.ten / std::sqrt(threshold));
  if (secondary != nullptr && secondary->measurable()) {
    measure.lap2 = laplacian_variance(*secondary);
    product *= *measure.lap2 / secondary_normaliser;
    measure.n = 3;
  }
  measure.fused_score = std::pow(product, 1.0f / measure.n);
  return measure;
}

std::optional<GrayImage> center_crop_gray(const GrayImage& gray) {
  if (gray.width <= 4 || gray.height <= 4 || gray.values.size() < gray.width * gray.height) return std::nullopt;
  GrayImage centre;
  centre.width = centre_side(gray.width);
  centre.height = centre_side(gray.height);
  // An odd remainder leaves the extra pixel on the right: width 100 keeps 55, with 22 to the left
  // and 23 to the right.
  const size_t x0 = (gray.width - centre.width) / 2;
  const size_t y0 = (gray.height - centre.height) / 2;
  centre.values.reserve(centre.width * centre.height);
  for (size_t y = y0; y < y0 + centre.height; ++y) {
    const auto row = gray.values.begin() + static_cast<ptrdiff_t>(y * gray.width + x0);
    centre.values.insert(centre.values.end(), row, row + static_cast<ptrdiff_t>(centre.width));
  }
  return centre;
}

}  // namespace engine
