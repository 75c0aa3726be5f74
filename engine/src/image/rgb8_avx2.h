// Eight 8-bit RGB pixels in AVX2 lanes, for the vector kernels: their bilinear neighbourhoods gathered, a
// channel taken out, the pixels stored.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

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

// Each half's four lanes packed into its first twelve bytes (three a lane, red first); its last four are 0.
__attribute__((target("avx2"))) inline __m256i pack_rgb8_lanes(__m256i lanes) {
  return _mm256_shuffle_epi8(lanes, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                                     4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

// Eight pixels held as 0x??BBGGRR in the lanes, stored as 24 bytes from `out`, each half's twelve as eight and
// four.
__attribute__((target("avx2"))) inline void store_rgb8_lanes(__m256i pixels, uint8_t* out) {
  const __m256i packed = pack_rgb8_lanes(pixels);
  for (int half = 0; half < 2; ++half) {
    const __m128i twelve = half == 0 ? _mm256_castsi256_si128(packed) : _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12 * half), twelve);
    const auto last_four = static_cast<uint32_t>(_mm_extract_epi32(twelve, 2));
    std::memcpy(out + 12 * half + 8, &last_four, 4);
  }
}

// The pixels of the lanes whose `chosen` lane is all ones stored over the 24 bytes from `out`, the others left
// as they are. It reads and writes back the four bytes after them too, which must belong to the caller alone.
__attribute__((target("avx2"))) inline void blend_rgb8_lanes(__m256i pixels, __m256i chosen, uint8_t* out) {
  const __m256i packed = pack_rgb8_lanes(pixels), mask = pack_rgb8_lanes(chosen);
  for (int half = 0; half < 2; ++half) {
    auto* at = reinterpret_cast<__m128i*>(out + 12 * half);
    const __m128i twelve = half == 0 ? _mm256_castsi256_si128(packed) : _mm256_extracti128_si256(packed, 1);
    const __m128i take = half == 0 ? _mm256_castsi256_si128(mask) : _mm256_extracti128_si256(mask, 1);
    _mm_storeu_si128(at, _mm_blendv_epi8(_mm_loadu_si128(at), twelve, take));
  }
}

}  // namespace engine
#endif
