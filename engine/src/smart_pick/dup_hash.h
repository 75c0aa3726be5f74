// The duplicate hash of the smart-pick analysis: a 64-bit DCT hash of a 32 × 32 gray thumbnail, so that
// near-identical shots differ in few bits.
#pragma once

#include <array>
#include <cstdint>

#include "image/decoded_image.h"

namespace engine {

// The orthonormal DCT-II of 32 values, in single precision.
std::array<float, 32> dct_ii_32(const std::array<float, 32>& values);

// Bit 8r + c is set when the coefficient of vertical frequency r and horizontal frequency c (both 0..7) is at
// least the median of those 64 coefficients.
uint64_t smart_pick_dup_hash(const DecodedImage& photo);

}  // namespace engine
