// The detector's resize and normalisation in one pass over the output rows, in parallel: the same values
// as resample_u8 with the Triangle filter followed by a per-plane v × scale + offset, without the
// intermediate byte image. The resize of a large photo dominated our share of a text recognition run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "text_recognition/ocr_types.h"

namespace engine {

// Per output plane: the source channel (R = 0, G = 1, B = 2) and the affine map of its byte values.
struct PlaneMapping {
  std::array<uint32_t, 3> source_channel;
  std::array<float, 3> scale;
  std::array<float, 3> offset;
};

// A 3 × height × width tensor; empty when a size is 0.
std::vector<float> bilinear_planes(const OcrImage& image, uint32_t width, uint32_t height,
                                   const PlaneMapping& mapping);

}  // namespace engine
