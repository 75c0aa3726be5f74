// Small rasters and canvases for the watermark tests.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "image/rgb8_image.h"
#include "support/rgb_pixel.h"
#include "watermark/rgba_raster.h"

namespace engine::testing {

using Rgba = std::array<uint8_t, 4>;

// Builds rasters of 4 bytes a pixel and canvases of 3, with contents the tests can predict, and
// reads RGBA pixels back for comparison.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline RgbaRaster solid_raster(uint32_t width, uint32_t height, Rgba colour) {
  RgbaRaster raster = transparent_raster(width, height);
  // Steps from pixel to pixel; an empty raster skips the loop and is returned as it is.
  for (size_t i = 0; i < raster.pixels.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) raster.pixels[i + c] = colour[c];
  }
  return raster;
}

// Every pixel different and opaque: R = column, G = row, B = 7.
inline RgbaRaster numbered_raster(uint32_t width, uint32_t height) {
  RgbaRaster raster = transparent_raster(width, height);
  for (uint32_t i = 0; i < height; ++i) {
    for (uint32_t j = 0; j < width; ++j) {
      // The casts keep the low byte, so pixels differ only up to 256 columns and rows; column 256
      // would read 0 again.
      const Rgba pixel{static_cast<uint8_t>(j), static_cast<uint8_t>(i), 7, 255};
      for (size_t c = 0; c < 4; ++c) raster.pixels[raster.offset(j, i) + c] = pixel[c];
    }
  }
  return raster;
}

// Does no bounds check, so column and row must lie inside the raster.
inline Rgba pixel_at(const RgbaRaster& raster, uint32_t column, uint32_t row) {
  const size_t at = raster.offset(column, row);
  return {raster.pixels[at], raster.pixels[at + 1], raster.pixels[at + 2], raster.pixels[at + 3]};
}

inline Rgb8Image solid_canvas(uint32_t width, uint32_t height, Rgb colour) {
  // Widening the first factor makes the whole product a size_t, not a 32-bit one that could wrap.
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = colour.r;
    image.pixels[i + 1] = colour.g;
    image.pixels[i + 2] = colour.b;
  }
  return image;
}

}  // namespace engine::testing
