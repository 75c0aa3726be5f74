// One row of the full-image flow warp on 8-bit RGB: a plain loop and, on processors that have them, 256-bit
// vector loops that give the same bytes.
#pragma once

#include <cstdint>
#include <span>

#include "image/rgb8_image.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

enum class FlowWarpKernel { plain, avx2 };

// Whether this processor runs the kernel; the plain one always.
bool flow_warp_kernel_available(FlowWarpKernel kernel);

// Row y of the source warped by the flow: width × 3 bytes. Corners summed in one expression. The fastest
// available kernel runs.
void flow_warp_row(const Rgb8Image& source, const DenseFlow& flow, uint32_t y, std::span<uint8_t> out);

// The same row by the given kernel, which must be available.
void flow_warp_row_by(FlowWarpKernel kernel, const Rgb8Image& source, const DenseFlow& flow, uint32_t y,
                      std::span<uint8_t> out);

}  // namespace engine
