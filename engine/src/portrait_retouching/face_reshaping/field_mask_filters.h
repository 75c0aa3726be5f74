// The face-reshaping module's grid filters for masks and displacement components. They differ from the
// image layer's mask filters (clamping, rounding of the radius, disc shapes) and are not interchangeable
// with them. Each call allocates its output; rows run on the data-parallel pool, one writer per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/float_grid.h"

namespace engine {

// Separable Gaussian of `size` taps centred on size / 2 with sigma = size / 6, edges clamped. Dense
// result of the input's shape; size 0 has no kernel and returns a copy.
FloatGrid gaussian_blur_field(FloatGridView grid, std::size_t size);

// Maximum over the disc of radius size / 2 (offsets with dx² + dy² ≤ r²), floored at 0, NaN ignored.
FloatGrid disk_max_filter(const FloatGrid& grid, uint32_t size);

// Maximum over the columns x − radius … x + radius of the row, floored at 0, NaN ignored.
FloatGrid row_max_filter(FloatGridView grid, int32_t radius);

// Byte masks are width × height bytes, row-major; nonzero is set. Results hold 0 or 1 per element.
// Set where some in-grid disc offset lands on a set byte.
std::vector<uint8_t> bool_mask_dilate_disk(std::span<const uint8_t> mask, std::size_t width, std::size_t height,
                                           int32_t radius, float radiusSquared);
// Set only where every disc offset lands inside the grid on a set byte.
std::vector<uint8_t> bool_mask_erode_disk(std::span<const uint8_t> mask, std::size_t width, std::size_t height,
                                          int32_t radius, float radiusSquared);

// 1.0 where some mask, tried in order, is above 0.5 at that index, else 0.0; every mask holds at least
// `count` values.
std::vector<float> union_masks(std::span<const std::span<const float>> masks, std::size_t count);

}  // namespace engine
