// The watermark as the drawing operations exchange it: 8-bit RGBA, not premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// width × height × 4 bytes R, G, B, A, row-major from the top row, rows back to back.
struct RgbaRaster {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  size_t offset(uint32_t column, uint32_t row) const { return (size_t{row} * width + column) * 4; }
  bool empty() const { return width == 0 || height == 0; }

  bool operator==(const RgbaRaster&) const = default;
};

// A raster of the given size with every byte 0: fully transparent black.
RgbaRaster transparent_raster(uint32_t width, uint32_t height);

}  // namespace engine
