// Grid filters for soft masks (skin, face protect, face-parsing and restoration masks). Each call reads
// its input (any strides), returns a fresh dense grid of the same shape and keeps no state. Lines run on
// the data-parallel pool and every sum runs in tap order, so results do not depend on the thread count.
// A grid with no rows or columns gives an empty grid of the same shape.
#pragma once

#include <cstddef>
#include <vector>

#include "image/float_grid.h"

namespace engine {

// Three iterations of a separable box mean of radius k with its lowest bit cleared (7 → 6); windows
// shrink at the borders instead of extending the line. Radius 0 returns a copy.
FloatGrid box_blur_mask(FloatGridView grid, std::size_t size);

// Separable Gaussian of `size` taps centred on tap size / 2, sigma = size / 6, edges replicated.
FloatGrid gaussian_blur_by_size(FloatGridView grid, std::size_t size);

// Maximum over the (2 × (size / 2) + 1)² square clipped to the grid, floored at 0; NaN is ignored.
FloatGrid dilate_mask(FloatGridView grid, std::size_t size);

// Separable Gaussian of size | 1 taps with the given sigma, or one derived from the length when sigma is
// not above 0; direct convolution up to size 63, FFT correlation from 64 on.
FloatGrid gaussian_blur_mask(FloatGridView grid, std::size_t size, float sigma);

// The two paths of gaussian_blur_mask, callable on any size so they can be compared.
FloatGrid gaussian_blur_mask_direct(FloatGridView grid, std::size_t size, float sigma);
FloatGrid gaussian_blur_mask_transform(FloatGridView grid, std::size_t size, float sigma);

// The sigma gaussian_blur_mask uses for a kernel of `length` taps when given `sigma`.
float gaussian_mask_sigma(std::size_t length, float sigma);

// Normalised Gaussian taps w[j] ∝ exp(−(j − half)² / (2σ²)) for j = 0 … count − 1.
std::vector<float> gaussian_mask_taps(std::size_t count, std::size_t half, float sigma);

}  // namespace engine
