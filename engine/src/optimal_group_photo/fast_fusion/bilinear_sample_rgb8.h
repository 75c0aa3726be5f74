// The fusion's bilinear sampler and the masked row pass that blends an affine-mapped source over a base.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "face/alignment/affine_transform.h"
#include "image/rgb8_image.h"

namespace engine {

using Rgb8Pixel = std::array<uint8_t, 3>;

// None for an empty image or a position outside [0, w − 1.001] × [0, h − 1.001]; channels computed in
// single precision and rounded half away from zero.
std::optional<Rgb8Pixel> sample_bilinear_rgb8(const Rgb8Image& image, float x, float y);

// The bilinear sample at (x, y) written into `out` (3 bytes); false, `out` untouched, when there is none.
// Inline: the warps call it once a pixel.
inline bool write_bilinear_rgb8(const Rgb8Image& image, float x, float y, uint8_t* out) {
  const uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return false;
  if (!(x >= 0.0f) || !(y >= 0.0f) || x > float(w) - 1.001f || y > float(h) - 1.001f) return false;
  const uint32_t x0 = static_cast<uint32_t>(x), y0 = static_cast<uint32_t>(y);
  const uint32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float u = x - float(x0), v = y - float(y0);
  const uint8_t* p00 = image.pixels.data() + (size_t{y0} * w + x0) * 3;
  const uint8_t* p10 = image.pixels.data() + (size_t{y0} * w + x1) * 3;
  const uint8_t* p01 = image.pixels.data() + (size_t{y1} * w + x0) * 3;
  const uint8_t* p11 = image.pixels.data() + (size_t{y1} * w + x1) * 3;
  for (size_t c = 0; c < 3; ++c) {
    const float value = float(p00[c]) * (1 - u) * (1 - v) + float(p10[c]) * u * (1 - v) +
                        float(p01[c]) * (1 - u) * v + float(p11[c]) * u * v;
    // round_to_byte without its library call: the value lies in 0..255 (a mix of bytes with weights that are
    // not negative), where the fraction v − trunc(v) is exact.
    const auto whole = static_cast<uint32_t>(value);
    const uint32_t rounded = whole + (value - static_cast<float>(whole) >= 0.5f ? 1 : 0);
    out[c] = static_cast<uint8_t>(std::min<uint32_t>(rounded, 255));
  }
  return true;
}

// Over `output` (the base's size, initialised by the caller), rows in parallel: pixels with mask ≤ 0.001
// become the base pixel; with a transform the others become round(c·m + b·(1 − m)) for the sample c of
// `source` at transform·(x + 0.5, y + 0.5) (c = b where there is none); without one they stay as they are.
void blend_affine_in_mask(Rgb8Image& output, const Rgb8Image& base, std::span<const float> mask,
                          const std::optional<AffineMatrix>& transform, const Rgb8Image& source);

}  // namespace engine
