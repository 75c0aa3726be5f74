// Clamping for bounds that may cross (a floor above the ceiling), which must not reach std::clamp: when
// they cross, the floor wins.
#pragma once

#include <algorithm>

namespace value_bounds {
inline double clampBetween(double value, double low, double high) { return std::max(low, std::min(value, high)); }
}  // namespace value_bounds
