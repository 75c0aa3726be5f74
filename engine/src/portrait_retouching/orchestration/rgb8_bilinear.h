// The bilinear 8-bit sample shared by the row warps: the four corner pixels and the fractions of a source
// position, and the clamp of a sampled value to a byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/rgb8_image.h"

namespace engine {

struct Rgb8BilinearTaps {
  const uint8_t* p00;
  const uint8_t* p10;
  const uint8_t* p01;
  const uint8_t* p11;
  float fx;
  float fy;
};

// (sx, sy) already clamped to the image.
inline Rgb8BilinearTaps rgb8_bilinear_taps(const Rgb8Image& source, float sx, float sy) {
  // Through a signed conversion, which is one instruction; both lie in 0 … 2³¹.
  const auto x0 = static_cast<uint32_t>(static_cast<int32_t>(sx));
  const auto y0 = static_cast<uint32_t>(static_cast<int32_t>(sy));
  const uint32_t x1 = std::min(x0 + 1, source.width - 1);
  const uint32_t y1 = std::min(y0 + 1, source.height - 1);
  const uint8_t* row0 = source.pixels.data() + std::size_t{y0} * source.width * 3;
  const uint8_t* row1 = source.pixels.data() + std::size_t{y1} * source.width * 3;
  return {row0 + std::size_t{x0} * 3, row0 + std::size_t{x1} * 3, row1 + std::size_t{x0} * 3, row1 + std::size_t{x1} * 3,
          sx - static_cast<float>(x0), sy - static_cast<float>(y0)};
}

// The bilinear value clamped to 0..255 and truncated.
inline uint8_t warp_to_byte(float v) { return static_cast<uint8_t>(std::min(std::max(v, 0.0f), 255.0f)); }

}  // namespace engine
