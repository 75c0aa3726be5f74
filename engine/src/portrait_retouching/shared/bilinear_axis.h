// One axis of the retouch engine's bilinear resampling of masks and layers: the centre of output index i
// maps to (i + 0.5) × scale − 0.5 in the source; the lower index is held at 0 and the fraction is not
// clamped, so the first samples of an enlargement extrapolate linearly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {

struct BilinearAxis {
  std::size_t lower;
  std::size_t upper;
  float fraction;
};

inline BilinearAxis bilinear_axis(std::size_t index, float scale, std::size_t sourceSize) {
  const float position = (static_cast<float>(index) + 0.5f) * scale - 0.5f;
  const std::size_t lower = std::min<std::size_t>(saturating_u32(std::max(std::floor(position), 0.0f)), sourceSize - 1);
  return {lower, std::min(lower + 1, sourceSize - 1), position - static_cast<float>(lower)};
}

}  // namespace engine
