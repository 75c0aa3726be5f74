// Float to integer conversions of the image geometry: a value that is not a number becomes 0, values
// beyond the target's range stop at its bounds, rounding is half away from zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// Truncates toward zero.
template <class Int>
constexpr Int saturate_cast(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

inline uint32_t saturate_u32(float value) { return saturate_cast<uint32_t>(value); }
inline uint32_t round_u32(float value) { return saturate_cast<uint32_t>(std::round(value)); }
inline int64_t saturate_i64(float value) { return saturate_cast<int64_t>(value); }

}  // namespace engine
