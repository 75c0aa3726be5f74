// The mask routines of the face paste-back: carrying a square byte mask into a paste region as floats, and
// a square-window erosion whose cost does not grow with its radius.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/float_grid.h"

namespace engine {

// Maps a region pixel (x, y), integers without a half-pixel offset, to the source: sx = a·x + b·y + tx,
// sy = c·x + d·y + ty, stored as (a, b, tx, c, d, ty).
using RegionAffine = std::array<float, 6>;

// One channel of a row-major image of `channels` interleaved bytes.
struct ByteChannel {
  const uint8_t* data = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 1;
  uint32_t channel = 0;
};

// The bilinear rule of the paste-back: valid only when the 2 × 2 neighbourhood lies inside the source (so
// the last row and column are never its top-left); top and bottom are truncated to bytes before they are
// mixed, and the mix is truncated again. Anything else gives `fill`.
inline uint8_t sample_bilinear(const ByteChannel& source, float sx, float sy, uint8_t fill) {
  const float fx_floor = std::floor(sx);
  const float fy_floor = std::floor(sy);
  if (!(fx_floor >= 0.0f) || !(fy_floor >= 0.0f)) return fill;
  const auto ix = static_cast<int64_t>(fx_floor);
  const auto iy = static_cast<int64_t>(fy_floor);
  if (ix + 1 >= source.width || iy + 1 >= source.height) return fill;
  const float fx = sx - fx_floor;
  const float fy = sy - fy_floor;
  const size_t stride = static_cast<size_t>(source.width) * source.channels;
  const uint8_t* p = source.data + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix) * source.channels +
                     source.channel;
  auto to_byte = [](float v) { return std::trunc(std::fmin(255.0f, std::fmax(0.0f, v))); };
  const float top = to_byte(p[0] * (1.0f - fx) + p[source.channels] * fx);
  const float bottom = to_byte(p[stride] * (1.0f - fx) + p[stride + source.channels] * fx);
  return static_cast<uint8_t>(to_byte(top * (1.0f - fy) + bottom * fy));
}

// A width × height byte mask, row-major.
struct ByteMask {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;
};

// height rows × width columns: every region pixel sampled from `mask` (fill 0), then divided by 255.
FloatGrid warp_mask_to_roi(const ByteMask& mask, const RegionAffine& affine, uint32_t width, uint32_t height);

// The minimum over [i − radius, i + radius] clipped to the line, NaN ignored (a line of NaN stays NaN).
std::vector<float> min_filter_1d(std::span<const float> values, size_t radius);

// The minimum over the (2r + 1)² window clipped to the mask, r = max(size, 1) / 2.
FloatGrid erode_mask(const FloatGrid& mask, size_t size);

// erode_mask's two passes: every row filtered, then every column of the row result (one vector per column).
std::vector<std::vector<float>> erode_mask_row(const FloatGrid& mask, size_t radius);
std::vector<std::vector<float>> erode_mask_column(const std::vector<std::vector<float>>& rows, size_t radius);

}  // namespace engine
