// The cut-out of a matted photo: straight (not premultiplied) 8-bit RGBA, row-major.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct Rgba8Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4

  bool empty() const { return width == 0 || height == 0; }
};

}  // namespace engine
