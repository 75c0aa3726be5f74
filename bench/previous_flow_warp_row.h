// The 8-bit row warp as it stood before its vector kernels, kept unchanged as the reference the warp-stage
// benchmark checks the current kernels against, byte for byte, and times beside them.
#pragma once

#include <cstdint>
#include <span>

#include "image/rgb8_image.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace bench {

void previous_flow_warp_row(const engine::Rgb8Image& source, const engine::DenseFlow& flow, uint32_t y,
                            std::span<uint8_t> out);

}  // namespace bench
