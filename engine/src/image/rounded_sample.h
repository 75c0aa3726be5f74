// A float rounded half away from zero and clamped to an unsigned sample type, without the library call.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine {

// The same value as clamp(std::round(v), 0, max of T) for every v that is a number (NaN gives 0): below
// 65536 a float minus its whole part is exact, so halves round up exactly as std::round rounds them away
// from zero.
template <class T>
  requires(std::is_unsigned_v<T> && sizeof(T) <= 2)
T rounded_sample(float v) {
  if (!(v > 0.0f)) return 0;
  constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
  if (v >= top) return std::numeric_limits<T>::max();
  const auto whole = static_cast<uint32_t>(v);
  return static_cast<T>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

inline uint8_t rounded_byte(float v) { return rounded_sample<uint8_t>(v); }

}  // namespace engine
