/*
 * Mixes float RGB images in place, three values per pixel, and copies a region in row by row.
 */
#include "portrait_retouching/orchestration/pipeline/stage_a_blends.h"

#include <algorithm>
#include <cstddef>

namespace engine {

void blend_toward(WorkingRgb& image, const WorkingRgb& target, float k) {
  // With k = 0.25, a value of 0.5 and a target of 1.0 give 0.625.
  const float keep = 1.0f - k;
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = target.data[i] * k + image.data[i] * keep;
}

void blend_toward_under_mask(WorkingRgb& image, const WorkingRgb& target, const FloatGrid& mask, float k) {
  for (std::size_t p = 0; p < mask.values.size(); ++p) {
    const float t = std::clamp(mask.values[p], 0.0f, 1.0f) * k;
    for (std::size_t c = p * 3; c < p * 3 + 3; ++c) image.data[c] = target.data[c] * t + image.data[c] * (1.0f - t);
  }
}

void paste_region(const WorkingRgb& region, uint32_t x0, uint32_t y0, WorkingRgb& image) {
  // Must precede the unsigned subtractions below, which would wrap for an origin outside the
  // image. At x0 = 950 in a 1000-wide image, a 100-wide region copies 50 columns.
  if (x0 >= image.width || y0 >= image.height) return;
  const std::size_t cols = std::min(region.width, image.width - x0);
  const std::size_t rows = std::min(region.height, image.height - y0);
  for (std::size_t y = 0; y < rows; ++y) {
    const auto from = region.data.begin() + static_cast<std::ptrdiff_t>(y * region.width * 3);
    const std::size_t to = ((y0 + y) * image.width + x0) * 3;
    std::copy(from, from + static_cast<std::ptrdiff_t>(cols * 3), image.data.begin() + static_cast<std::ptrdiff_t>(to));
  }
}

}  // namespace engine
