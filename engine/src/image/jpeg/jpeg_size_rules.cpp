/*
 * Pure size arithmetic: fitting a size into a square, picking a DCT reduction, moving a rectangle
 * between two scales and clamping a quality byte. Nothing here keeps state, and results are
 * clamped so that small inputs do not collapse to 0.
 */
#include "image/jpeg/jpeg_size_rules.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {

PixelSize fit_within_max_side(uint32_t width, uint32_t height, uint32_t max_side) {
  const uint32_t target = std::max<uint32_t>(max_side, 1);
  const uint32_t long_side = std::max(width, height);
  if (target >= long_side) return {width, height};
  const float scale = static_cast<float>(target) / static_cast<float>(long_side);
  const uint32_t fitted_width = std::min(std::max<uint32_t>(round_u32(scale * static_cast<float>(width)), 1), target);
  // A very flat picture needs the lower bound: 5000 × 2 fitted to 1000 gives a height of 0.4,
  // which is raised to 1.
  const uint32_t fitted_height = std::max<uint32_t>(round_u32(scale * static_cast<float>(height)), 1);
  return {fitted_width, fitted_height};
}

uint32_t scaling_denominator(uint32_t long_side, uint32_t target) {
  // Tried from the strongest reduction down: for 4000 and target 900, 1/8 gives 500, too small,
  // and 1/4 gives 1000, so the answer is 4.
  for (const uint32_t denominator : {8u, 4u, 2u}) {
    const uint64_t reduced = (static_cast<uint64_t>(long_side) + denominator - 1) / denominator;
    if (reduced >= target) return denominator;
  }
  return 1;
}

PixelRect scale_rect_to_decoded(const PixelRect& rect, PixelSize logical, PixelSize decoded) {
  const float sx = static_cast<float>(decoded.width) / static_cast<float>(std::max<uint32_t>(logical.width, 1));
  const float sy = static_cast<float>(decoded.height) / static_cast<float>(std::max<uint32_t>(logical.height, 1));
  // A decoded width of 0 would wrap this subtraction. At a scale of 0.25, x = 101 gives 25 and a
  // width of 50 gives 13.
  const uint32_t x = std::min(decoded.width - 1, saturate_u32(std::floor(static_cast<float>(rect.x) * sx)));
  const uint32_t y = std::min(decoded.height - 1, saturate_u32(std::floor(static_cast<float>(rect.y) * sy)));
  const uint32_t width =
      std::min(decoded.width - x, std::max<uint32_t>(1, saturate_u32(std::ceil(static_cast<float>(rect.width) * sx))));
  const uint32_t height = std::min(
      decoded.height - y, std::max<uint32_t>(1, saturate_u32(std::ceil(static_cast<float>(rect.height) * sy))));
  return {x, y, width, height};
}

uint8_t jpeg_quality_from_byte(uint8_t quality) { return std::min<uint8_t>(std::max<uint8_t>(quality, 1), 100); }

}  // namespace engine
