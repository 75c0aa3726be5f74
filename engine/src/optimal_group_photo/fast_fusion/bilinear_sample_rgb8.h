// The fusion's bilinear sampler and the masked row pass that blends an affine-mapped source over a base.
#pragma once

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
bool write_bilinear_rgb8(const Rgb8Image& image, float x, float y, uint8_t* out);

// Over `output` (the base's size, initialised by the caller), rows in parallel: pixels with mask ≤ 0.001
// become the base pixel; with a transform the others become round(c·m + b·(1 − m)) for the sample c of
// `source` at transform·(x + 0.5, y + 0.5) (c = b where there is none); without one they stay as they are.
void blend_affine_in_mask(Rgb8Image& output, const Rgb8Image& base, std::span<const float> mask,
                          const std::optional<AffineMatrix>& transform, const Rgb8Image& source);

}  // namespace engine
