// Where the tones of a photo lie: its mean luma and how far its deepest shadows and brightest highlights
// reach, on the 0..255 scale.
#pragma once

#include <span>

namespace engine {

struct LumaSpread {
  float mean = 0;
  float shadows = 0;     // the 1st percentile
  float highlights = 0;  // the 99th percentile
  bool operator==(const LumaSpread&) const = default;
};

// All zero for no values.
LumaSpread luma_spread(std::span<const float> luma);

}  // namespace engine
