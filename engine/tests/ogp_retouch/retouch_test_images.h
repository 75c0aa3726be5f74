// The test photo of the retouch tests: every pixel differs from its neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"

namespace engine::testing {

// R = 6·x, G = 8·y, B = (37·x + 91·y) mod 256.
inline Rgb8Image retouch_ramp(uint32_t width = 40, uint32_t height = 30) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      p[0] = static_cast<uint8_t>(x * 6);
      p[1] = static_cast<uint8_t>(y * 8);
      p[2] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
    }
  }
  return image;
}

}  // namespace engine::testing
