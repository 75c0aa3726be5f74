// Blending a harmonised donor crop over the base face crop by the soft mask, in CIELAB so that the seam
// mixes lightness and colour rather than encoded bytes.
#pragma once

#include <span>

#include "image/rgb8_image.h"

namespace engine {

// Mask ≤ 0.001 keeps the base pixel, ≥ 0.999 takes the donor's; between, L, a and b are mixed by m.
// Both crops 512 × 512, mask 262,144 values.
Rgb8Image full_face_512(const Rgb8Image& base_crop, const Rgb8Image& donor_crop, std::span<const float> mask);

}  // namespace engine
