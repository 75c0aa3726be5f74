// The float-to-integer rule of watermark geometry: half away from zero, saturating, NaN as 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/saturating_cast.h"

namespace engine {

inline int32_t round_i32(float value) { return saturate_cast<int32_t>(std::round(value)); }

}  // namespace engine
