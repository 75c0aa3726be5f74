/*
 * Warps one row of an RGB image by a backward flow: each output pixel looks up its source
 * position, clamped to the image, and blends the four pixels around it. The row is handled in
 * chunks of up to 64 pixels, first gathering neighbours and fractions into arrays, then blending
 * channel by channel. Nothing is kept between calls, so rows can be done in any order. The flow
 * must be as wide as the image, and `out` must hold three bytes per pixel.
 */
#include "previous_flow_warp_row.h"

#include <algorithm>
#include <array>

namespace bench {
namespace {

// The cast drops the fraction instead of rounding: 127.9 becomes 127.
inline uint8_t warp_to_byte(float v) { return static_cast<uint8_t>(std::min(std::max(v, 0.0f), 255.0f)); }

struct BilinearTaps {
  const uint8_t* p00;
  const uint8_t* p10;
  const uint8_t* p01;
  const uint8_t* p11;
  float fx;
  float fy;
};

// Expects a position already inside the image, where truncation equals rounding down: 10.25 gives
// columns 10 and 11 with fraction 0.25. On the last column both neighbours are the same pixel.
inline BilinearTaps bilinear_taps(const engine::Rgb8Image& source, float sx, float sy) {
  const auto x0 = static_cast<uint32_t>(static_cast<int32_t>(sx));
  const auto y0 = static_cast<uint32_t>(static_cast<int32_t>(sy));
  const uint32_t x1 = std::min(x0 + 1, source.width - 1);
  const uint32_t y1 = std::min(y0 + 1, source.height - 1);
  const uint8_t* row0 = source.pixels.data() + std::size_t{y0} * source.width * 3;
  const uint8_t* row1 = source.pixels.data() + std::size_t{y1} * source.width * 3;
  return {row0 + std::size_t{x0} * 3, row0 + std::size_t{x1} * 3, row1 + std::size_t{x0} * 3, row1 + std::size_t{x1} * 3,
          sx - static_cast<float>(x0), sy - static_cast<float>(y0)};
}

}  // namespace

void previous_flow_warp_row(const engine::Rgb8Image& source, const engine::DenseFlow& flow, uint32_t y,
                            std::span<uint8_t> out) {
  const float last_x = static_cast<float>(source.width - 1);
  const float last_y = static_cast<float>(source.height - 1);
  const float* f = flow.values.data() + std::size_t{y} * source.width * 2;
  const auto fy_row = static_cast<float>(y);
  constexpr uint32_t kChunk = 64;
  std::array<float, kChunk> fx, fy;
  std::array<std::array<float, kChunk>, 12> taps;
  for (uint32_t first = 0; first < source.width; first += kChunk) {
    const uint32_t n = std::min(kChunk, source.width - first);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x = first + i;
      // With 0.0f as the first argument, std::max turns a NaN position into 0, which keeps the
      // later integer cast defined.
      const float sx = std::min(std::max(0.0f, static_cast<float>(x) + f[2 * x]), last_x);
      const float sy = std::min(std::max(0.0f, fy_row + f[2 * x + 1]), last_y);
      const BilinearTaps t = bilinear_taps(source, sx, sy);
      fx[i] = t.fx;
      fy[i] = t.fy;
      for (int c = 0; c < 3; ++c) {
        // Rows 0 to 2 of `taps` hold the top left pixel's channels, 3 to 5 top right, 6 to 8
        // bottom left, 9 to 11 bottom right.
        taps[c][i] = static_cast<float>(t.p00[c]);
        taps[3 + c][i] = static_cast<float>(t.p10[c]);
        taps[6 + c][i] = static_cast<float>(t.p01[c]);
        taps[9 + c][i] = static_cast<float>(t.p11[c]);
      }
    }
    for (int c = 0; c < 3; ++c) {
      std::array<float, kChunk> v;
      for (uint32_t i = 0; i < n; ++i)
        v[i] = ((taps[c][i] * (1.0f - fx[i]) * (1.0f - fy[i]) + taps[3 + c][i] * fx[i] * (1.0f - fy[i])) +
                taps[6 + c][i] * (1.0f - fx[i]) * fy[i]) +
               taps[9 + c][i] * fx[i] * fy[i];
      for (uint32_t i = 0; i < n; ++i) out[std::size_t{first + i} * 3 + static_cast<std::size_t>(c)] = warp_to_byte(v[i]);
    }
  }
}

}  // namespace bench
