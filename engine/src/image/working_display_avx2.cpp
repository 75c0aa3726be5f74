#include "image/working_display_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "image/display_curve_constants.h"
#include "image/rgb8_avx2.h"

namespace engine {
namespace {

constexpr size_t kLanes = 8;

struct Channels {
  __m256 r, g, b;
};

__attribute__((target("avx2"))) inline __m256 weighted_sum(float wr, float wg, float wb, const Channels& v) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(wr), v.r), _mm256_mul_ps(_mm256_set1_ps(wg), v.g)),
                       _mm256_mul_ps(_mm256_set1_ps(wb), v.b));
}

// Eight pixels' interleaved floats split into their channels, in pixel order: each 128-bit half of the three
// registers holds four floats, pixels 0 to 3 in the lower halves and 4 to 7 in the upper ones.
__attribute__((target("avx2"))) inline Channels load_pixels(const float* rgb) {
  const auto half = [rgb](int i) { return _mm_loadu_ps(rgb + 4 * i); };
  const __m256 m03 = _mm256_insertf128_ps(_mm256_castps128_ps256(half(0)), half(3), 1);
  const __m256 m14 = _mm256_insertf128_ps(_mm256_castps128_ps256(half(1)), half(4), 1);
  const __m256 m25 = _mm256_insertf128_ps(_mm256_castps128_ps256(half(2)), half(5), 1);
  const __m256 gb = _mm256_shuffle_ps(m14, m25, _MM_SHUFFLE(2, 1, 3, 2));
  const __m256 rg = _mm256_shuffle_ps(m03, m14, _MM_SHUFFLE(1, 0, 2, 1));
  return {_mm256_shuffle_ps(m03, gb, _MM_SHUFFLE(2, 0, 3, 0)), _mm256_shuffle_ps(rg, gb, _MM_SHUFFLE(3, 1, 2, 0)),
          _mm256_shuffle_ps(rg, m25, _MM_SHUFFLE(3, 0, 3, 1))};
}

// c where `chosen` is clear; where it is set, c when it is at least zero, else 0.
__attribute__((target("avx2"))) inline __m256 floored_where(__m256 c, __m256 chosen) {
  return _mm256_blendv_ps(c, _mm256_and_ps(c, _mm256_cmp_ps(c, _mm256_setzero_ps(), _CMP_GE_OQ)), chosen);
}

// c × scale where `chosen` is set.
__attribute__((target("avx2"))) inline __m256 scaled_where(__m256 c, __m256 scale, __m256 chosen) {
  return _mm256_blendv_ps(c, _mm256_mul_ps(c, scale), chosen);
}

// The negative floor: when a channel of a pixel is below zero, each channel that is not at least zero (NaN
// too) becomes 0; a pixel with none below zero keeps its values, NaN and -0 included.
__attribute__((target("avx2"))) inline Channels floor_negative(const Channels& v) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 any = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(v.r, zero, _CMP_LT_OQ), _mm256_cmp_ps(v.g, zero, _CMP_LT_OQ)),
                                  _mm256_cmp_ps(v.b, zero, _CMP_LT_OQ));
  return {floored_where(v.r, any), floored_where(v.g, any), floored_where(v.b, any)};
}

// Above luminance 0.9 the channels are scaled so that the luminance rolls off towards 1.
__attribute__((target("avx2"))) inline Channels roll_off_highlights(const Channels& v) {
  const __m256 start = _mm256_set1_ps(kRollOffStart), range = _mm256_set1_ps(kRollOffRange);
  const __m256 y = weighted_sum(kLuminanceR, kLuminanceG, kLuminanceB, v);
  const __m256 above = _mm256_cmp_ps(y, start, _CMP_GT_OQ);
  if (_mm256_movemask_ps(above) == 0) return v;  // most pixels: the divisions are skipped
  const __m256 t = _mm256_div_ps(_mm256_sub_ps(y, start), range);
  const __m256 rolled =
      _mm256_add_ps(start, _mm256_div_ps(_mm256_mul_ps(range, t), _mm256_add_ps(t, _mm256_set1_ps(1.0f))));
  const __m256 scale = _mm256_div_ps(rolled, y);
  return {scaled_where(v.r, scale, above), scaled_where(v.g, scale, above), scaled_where(v.b, scale, above)};
}

// SrgbByteTable::byte of eight lanes: 0 unless above zero, 255 from 1 on, else the block's first byte, plus
// one from where the next byte begins in the block.
__attribute__((target("avx2"))) inline __m256i encoded_bytes(const SrgbByteTable& table, __m256 v) {
  const __m256 positive = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ);
  const __m256 from_one = _mm256_cmp_ps(v, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
  const __m256i inside = _mm256_castps_si256(_mm256_andnot_ps(from_one, positive));
  const __m256i bits = _mm256_and_si256(_mm256_castps_si256(v), inside);  // 0 outside (0, 1): a valid block
  const __m256i block = _mm256_srli_epi32(bits, static_cast<int>(SrgbByteTable::kBlockShift));
  const __m256i entry = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.blocks()), block, 4);
  const __m256i in_block = _mm256_and_si256(bits, _mm256_set1_epi32((1 << SrgbByteTable::kBlockShift) - 1));
  // first + 1 where the value reached the next byte, first + 1 - 1 where the comparison is all ones.
  const __m256i byte = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_and_si256(entry, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(1)),
      _mm256_cmpgt_epi32(_mm256_srli_epi32(entry, 8), in_block));
  const __m256i top = _mm256_castps_si256(from_one);
  return _mm256_or_si256(_mm256_and_si256(byte, inside), _mm256_and_si256(top, _mm256_set1_epi32(255)));
}

__attribute__((target("avx2"))) inline __m256i display_pixels(const Matrix3f& m, const SrgbByteTable& table,
                                                              const float* rgb) {
  const Channels working = load_pixels(rgb);
  const Channels srgb{weighted_sum(m[0][0], m[0][1], m[0][2], working),
                      weighted_sum(m[1][0], m[1][1], m[1][2], working),
                      weighted_sum(m[2][0], m[2][1], m[2][2], working)};
  const Channels linear = roll_off_highlights(floor_negative(srgb));
  return _mm256_or_si256(
      _mm256_or_si256(encoded_bytes(table, linear.r), _mm256_slli_epi32(encoded_bytes(table, linear.g), 8)),
      _mm256_slli_epi32(encoded_bytes(table, linear.b), 16));
}

}  // namespace

__attribute__((target("avx2"))) size_t working_to_display_bytes_avx2(const Matrix3f& to_srgb,
                                                                     const SrgbByteTable& table, const float* rgb,
                                                                     size_t n, uint8_t* out, size_t stride) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  size_t p = 0;
  for (; p + kLanes <= n; p += kLanes) {
    const __m256i pixels = display_pixels(to_srgb, table, rgb + 3 * p);
    if (stride == 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * p), _mm256_or_si256(pixels, opaque));
    } else {
      store_rgb8_lanes(pixels, out + 3 * p);
    }
  }
  return p;
}

}  // namespace engine
#endif
