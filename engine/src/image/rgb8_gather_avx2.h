// Eight 8-bit RGB pixels' bilinear neighbourhoods fetched by AVX2 gathers, for the vector warp kernels.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include "image/rgb8_image.h"

namespace engine {

// Each lane holds one neighbour's red, green and blue in its three low bytes (the fourth is whatever follows).
struct Rgb8Neighbours {
  __m256i upper_left, upper_right, lower_left, lower_right;
};

// The neighbours of the pixels at byte offsets `offset` (left column, upper row), whose right column and lower
// row lie inside the image, which fits_gather_offsets. Each neighbour is one four-byte gather: the upper ones
// from their first byte (a lower row follows them), the lower ones from the byte before, which the upper row
// holds, so that no read reaches past the image.
__attribute__((target("avx2"))) inline __m256i gather_rgb8_at(const int* base, __m256i offset, int shift) {
  return _mm256_i32gather_epi32(base, _mm256_add_epi32(offset, _mm256_set1_epi32(shift)), 1);
}

__attribute__((target("avx2"))) inline Rgb8Neighbours gather_rgb8_neighbours(const Rgb8Image& image,
                                                                             __m256i offset) {
  const auto* base = reinterpret_cast<const int*>(image.pixels.data());
  const int stride = static_cast<int>(image.width * 3);
  return {_mm256_i32gather_epi32(base, offset, 1), gather_rgb8_at(base, offset, 3),
          _mm256_srli_epi32(gather_rgb8_at(base, offset, stride - 1), 8),
          _mm256_srli_epi32(gather_rgb8_at(base, offset, stride + 2), 8)};
}

// Channel c of eight gathered pixels as floats.
__attribute__((target("avx2"))) inline __m256 rgb8_channel(__m256i pixels, int c) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 8 * c), _mm256_set1_epi32(0xFF)));
}

}  // namespace engine
#endif
