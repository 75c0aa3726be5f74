// A predicted smoothing layer: values around 0.5 over the region it was predicted for.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct GrayLayer {
  std::array<int64_t, 4> shape{};  // [1, C, H, W]
  std::vector<float> values;
  bool operator==(const GrayLayer&) const = default;
};

}  // namespace engine
