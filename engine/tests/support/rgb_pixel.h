// One pixel of an RGB8 image, for the tests that check colours at places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "image/rgb8_image.h"

namespace engine::testing {

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;

  bool operator==(const Rgb&) const = default;
};

// Numbers, not characters, in failure messages.
inline std::ostream& operator<<(std::ostream& os, const Rgb& pixel) {
  return os << "(" << int{pixel.r} << ", " << int{pixel.g} << ", " << int{pixel.b} << ")";
}

// The pixel at (x, y).
inline Rgb pixel_at(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.pixels.at(i), image.pixels.at(i + 1), image.pixels.at(i + 2)};
}

}  // namespace engine::testing
