/*
 * Scales both sides by one shared factor; a 4000 × 3000 picture fitted to 1000 gets 0.25 and
 * becomes 1000 × 750.
 */
#include "portrait_retouching/orchestration/longer_side_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint32_t scaled_side(uint32_t side, float scale) {
  const float scaled = std::trunc(static_cast<float>(side) * scale);
  if (!(scaled >= 1.0f)) return 1;
  // The literal rounds to 2^32 in single precision, and casting a float that large to uint32_t is
  // undefined.
  if (scaled >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(scaled);
}

}  // namespace

ScaledSize fit_longer_side(uint32_t width, uint32_t height, uint32_t side) {
  const uint32_t longer = std::max(width, height);
  if (longer == 0) return {1, 1};
  const float scale = static_cast<float>(side) / static_cast<float>(longer);
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

}  // namespace engine
