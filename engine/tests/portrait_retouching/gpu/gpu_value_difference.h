// The largest absolute difference of two value lists or images, which a GPU result and its reference must
// share in length.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/working_rgb.h"

namespace engine::testing {

inline float largest_value_difference(const std::vector<float>& a, const std::vector<float>& b) {
  EXPECT_EQ(a.size(), b.size());
  float worst = 0.0f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

inline float largest_difference(const WorkingRgb& a, const WorkingRgb& b) {
  return largest_value_difference(a.data, b.data);
}

}  // namespace engine::testing
