// The record the mask expansion shaders read per (face, class) mask: the image-to-face coefficients and
// where the mask's 512 × 512 values start in the concatenated mask data.
#pragma once

#include <cstdint>

namespace engine {

struct AlignedMaskAffine {
  float fwd00 = 0.0f;
  float fwd01 = 0.0f;
  float fwd02 = 0.0f;
  float fwd10 = 0.0f;
  float fwd11 = 0.0f;
  float fwd12 = 0.0f;
  uint32_t mask_offset = 0;  // in floats
  uint32_t _pad = 0;
};

static_assert(sizeof(AlignedMaskAffine) == 32);

}  // namespace engine
