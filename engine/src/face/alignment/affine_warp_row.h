// One row of the bilinear affine warp of 8-bit RGB: a plain loop and, on processors that have them, 256-bit
// vector loops that give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/rgb8_image.h"

namespace engine {

enum class AffineWarpKernel { plain, avx2 };

// Whether this processor runs the kernel; the plain one always.
bool affine_warp_kernel_available(AffineWarpKernel kernel);

// Row y of the warp into `out` (out.size() / 3 pixels): each output pixel (x, y) samples the source at
// inverse · (x, y, 1), blending the two upper and the two lower neighbours across, each blend clamped to
// 0..255 and truncated, then the two rows down in the same way. A neighbourhood that leaves the source takes
// `fill`. The fastest available kernel runs.
void affine_warp_row(const Rgb8Image& source, const std::array<float, 6>& inverse, uint32_t y,
                     std::array<uint8_t, 3> fill, std::span<uint8_t> out);

// The same row by the given kernel, which must be available.
void affine_warp_row_by(AffineWarpKernel kernel, const Rgb8Image& source, const std::array<float, 6>& inverse,
                        uint32_t y, std::array<uint8_t, 3> fill, std::span<uint8_t> out);

}  // namespace engine
