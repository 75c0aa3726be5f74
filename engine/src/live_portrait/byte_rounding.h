// Rounding of small finite floats to bytes without the library call that std::round costs per sample.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

// Rounds half away from zero and clamps to 0..255; `v` is finite and small (a blend of byte values). Exact:
// v minus its truncation is exact in single precision, and the conversions are single instructions. The
// comparisons are added as numbers rather than branched on: the fraction of real pixels is random, and a
// branch on it would be mispredicted every other sample.
inline uint8_t round_small_to_byte(float v) {
  const auto r = static_cast<int32_t>(v);
  const float frac = v - static_cast<float>(r);
  const int32_t rounded = r + static_cast<int32_t>(frac >= 0.5f) - static_cast<int32_t>(frac <= -0.5f);
  return static_cast<uint8_t>(std::min(std::max(rounded, 0), 255));
}

}  // namespace engine
