// A model output kept as it came: its dimensions and its floats in row-major order.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct FloatNdArray {
  std::vector<int64_t> shape;
  std::vector<float> values;  // the product of shape
  bool operator==(const FloatNdArray&) const = default;
};

}  // namespace engine
