// Rounding of small finite floats to bytes without the library call that std::round costs per sample.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

// Rounds half away from zero and clamps to 0..255; `v` is finite and small (a blend of byte values). Exact:
// v minus its truncation is exact in single precision, and the conversions are single instructions.
inline uint8_t round_to_byte(float v) {
  auto r = static_cast<int32_t>(v);
  const float frac = v - static_cast<float>(r);
  if (frac >= 0.5f) ++r;
  if (frac <= -0.5f) --r;
  return static_cast<uint8_t>(std::min(std::max(r, 0), 255));
}

}  // namespace engine
