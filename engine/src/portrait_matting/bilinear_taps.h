// The four neighbours and weights of a bilinear sample at (x, y) inside a width × height grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct BilinearTaps {
  uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  float fx = 0, fy = 0;
};

// x and y must lie in 0 … width − 1 and 0 … height − 1.
inline BilinearTaps bilinear_taps(float x, float y, uint32_t width, uint32_t height) {
  BilinearTaps taps;
  taps.x0 = static_cast<uint32_t>(std::floor(x));
  taps.y0 = static_cast<uint32_t>(std::floor(y));
  taps.x1 = std::min(taps.x0 + 1, width - 1);
  taps.y1 = std::min(taps.y0 + 1, height - 1);
  taps.fx = x - static_cast<float>(taps.x0);
  taps.fy = y - static_cast<float>(taps.y0);
  return taps;
}

}  // namespace engine
