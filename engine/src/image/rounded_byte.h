// A float sample rounded half away from zero and clamped to a byte, without the library call.
#pragma once

#include <cstdint>

namespace engine {

// The same value as clamp(std::round(v), 0, 255) for every v that is a number: below 256 a float minus its
// whole part is exact, so halves round up exactly as std::round rounds them away from zero.
inline uint8_t rounded_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  const auto whole = static_cast<uint32_t>(v);
  return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

}  // namespace engine
