/*
 * Converts runs of pixels between packed sRGB bytes and planes of L, a and b with AVX2
 * instructions, reading the lookup tables passed in. The forward loop goes from bytes through
 * linear light and two matrices to the cube-root curve, and the backward loop undoes these steps
 * and searches for each byte. Both return the index at which a scalar loop has to carry on. The
 * operations keep the plain kernel's order, because another order could round differently and give
 * other values.
 */
#include "optimal_group_photo/ogp_face_composite/lab_d50_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "image/rgb8_avx2.h"

namespace engine {
namespace {

constexpr size_t kLanes = 8;

// One component of eight pixels in each register, so a matrix works on whole registers.
struct Lanes3 {
  __m256 v0, v1, v2;
};

// Row r of m · v summed left to right, as the plain loop sums it.
__attribute__((target("avx2"))) inline __m256 matrix_row(const Matrix3f& m, size_t r, const Lanes3& v) {
  // Products and sums stay separate: a fused multiply-add would skip a rounding that the plain
  // loop makes.
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(m[r][0]), v.v0),
                                     _mm256_mul_ps(_mm256_set1_ps(m[r][1]), v.v1)),
                       _mm256_mul_ps(_mm256_set1_ps(m[r][2]), v.v2));
}

__attribute__((target("avx2"))) inline Lanes3 matrix_apply(const Matrix3f& m, const Lanes3& v) {
  return {matrix_row(m, 0, v), matrix_row(m, 1, v), matrix_row(m, 2, v)};
}

// The linear values of channel c of eight pixels gathered as four bytes each.
__attribute__((target("avx2"))) inline __m256 linear_channel(const LabTables& t, __m256i pixels, int c) {
  // Channel c lies in bits 8c to 8c + 7 of the little-endian word. The mask also drops the fourth
  // byte, which belongs to the next pixel.
  const __m256i byte = _mm256_and_si256(_mm256_srli_epi32(pixels, 8 * c), _mm256_set1_epi32(0xFF));
  return _mm256_i32gather_ps(t.linear_of_byte.data(), byte, 4);
}

// v > 0 ? v : 0, NaN to 0: the maximum keeps its second operand when one is NaN or both are zeros.
__attribute__((target("avx2"))) inline __m256 non_negative(__m256 v) { return _mm256_max_ps(v, _mm256_setzero_ps()); }

// positive_cbrt of four lanes given as floats, in double as the plain one computes it.
__attribute__((target("avx2"))) inline __m128 halley_cbrt(__m128 guess, __m128i q, __m128 x) {
  // Builds 2^q directly in the exponent field of a double: q = −1 gives 1022, which is 0.5.
  const __m256i biased = _mm256_add_epi64(_mm256_cvtepi32_epi64(q), _mm256_set1_epi64x(1023));
  const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52));
  const __m256d y = _mm256_mul_pd(_mm256_cvtps_pd(guess), scale);
  const __m256d v = _mm256_cvtps_pd(x);
  const __m256d y3 = _mm256_mul_pd(_mm256_mul_pd(y, y), y);
  const __m256d two = _mm256_set1_pd(2.0);
  // For v = 8 a guess of 1.9 becomes about 1.9998 in this one step.
  const __m256d root = _mm256_div_pd(_mm256_mul_pd(y, _mm256_add_pd(y3, _mm256_mul_pd(two, v))),
                                     _mm256_add_pd(_mm256_mul_pd(two, y3), v));
  return _mm256_cvtpd_ps(root);
}

// lab_f of eight non-negative values below 3e38 (those of bytes are below 2): the cube root past the threshold,
// the line below it.
__attribute__((target("avx2"))) inline __m256 lab_f(const LabTables& t, __m256 x) {
  // For x = 0.5 the exponent is 126 + 2 = 128, so third is 42, remainder 2 and q −1: the root of
  // 4, about 1.587, is halved to 0.794.
  const __m256i bits = _mm256_castps_si256(x);
  const __m256i exponent = _mm256_add_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(2));
  // exponent / 3 for exponents up to 257, by multiplying with 2^17 / 3 rounded up.
  const __m256i third = _mm256_srli_epi32(_mm256_mullo_epi32(exponent, _mm256_set1_epi32(43691)), 17);
  const __m256i remainder = _mm256_sub_epi32(exponent, _mm256_mullo_epi32(third, _mm256_set1_epi32(3)));
  const __m256i part = _mm256_and_si256(_mm256_srli_epi32(bits, 15), _mm256_set1_epi32(kCbrtParts - 1));
  // The shift by 8 stands for the plain version's factor kCbrtParts, so the two must change
  // together.
  const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(remainder, 8), part);
  const __m256 guess = _mm256_i32gather_ps(t.cbrt_guesses.data(), index, 4);
  const __m256i q = _mm256_sub_epi32(third, _mm256_set1_epi32(43));
  // The high half comes first in _mm256_set_m128; swapping the calls would exchange pixels 0–3
  // with 4–7.
  const __m256 root = _mm256_set_m128(
      halley_cbrt(_mm256_extractf128_ps(guess, 1), _mm256_extracti128_si256(q, 1), _mm256_extractf128_ps(x, 1)),
      halley_cbrt(_mm256_castps256_ps128(guess), _mm256_castsi256_si128(q), _mm256_castps256_ps128(x)));
  const __m256 line = _mm256_add_ps(_mm256_div_ps(x, _mm256_set1_ps(0.12841856f)), _mm256_set1_ps(0.13793103f));
  // Both results are computed for all lanes. At zero the root is meaningless but finite, and the
  // line's 0.13793103 is taken, which makes L about 0.
  return _mm256_blendv_ps(line, root, _mm256_cmp_ps(x, _mm256_set1_ps(0.008856452f), _CMP_GT_OQ));
}

__attribute__((target("avx2"))) inline __m256 lab_f_inverse(__m256 t) {
  const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(t, t), t);
  const __m256 line = _mm256_mul_ps(_mm256_sub_ps(t, _mm256_set1_ps(0.13793103f)), _mm256_set1_ps(0.12841856f));
  // The comparison is false for NaN, which passes through the line and becomes 0 at the later
  // non_negative.
  return _mm256_blendv_ps(line, cube, _mm256_cmp_ps(t, _mm256_set1_ps(0.20689656f), _CMP_GT_OQ));
}

// linear_to_encoded_byte of eight lanes. The bucket is taken of the value clamped to [0, 1) (NaN to 0), which
// leaves every value between the first and the last step as it is; the others get 0 or 255 below.
__attribute__((target("avx2"))) inline __m256i encoded_bytes(const LabTables& t, __m256 linear) {
  const __m256 first_step = _mm256_set1_ps(t.steps[1]), last_step = _mm256_set1_ps(t.steps[255]);
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(linear, _mm256_setzero_ps()), _mm256_set1_ps(0.99999994f));
  const __m256i bucket = _mm256_cvttps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(float(kEncodeBuckets))));
  const auto* first_bytes = reinterpret_cast<const int*>(t.first_byte.data());
  // Each gather reads four bytes from a byte offset, hence the mask. The table must stay readable
  // for three bytes past its last bucket.
  const __m256i byte = _mm256_and_si256(_mm256_i32gather_epi32(first_bytes, bucket, 1), _mm256_set1_epi32(0xFF));
  // Capped so that a byte of 255 does not read past the last step.
  const __m256i next = _mm256_min_epi32(_mm256_add_epi32(byte, _mm256_set1_epi32(1)), _mm256_set1_epi32(255));
  const __m256 next_step = _mm256_i32gather_ps(t.steps.data(), next, 4);
  // A true comparison is −1, so subtracting it adds one: byte 100 becomes 101 once steps[101] is
  // reached.
  const __m256i stepped =
      _mm256_sub_epi32(byte, _mm256_castps_si256(_mm256_cmp_ps(next_step, linear, _CMP_LE_OQ)));
  const __m256i reached = _mm256_castps_si256(_mm256_cmp_ps(linear, first_step, _CMP_GE_OQ));
  const __m256i top = _mm256_castps_si256(_mm256_cmp_ps(linear, last_step, _CMP_GE_OQ));
  // The upper 24 bits of each lane end up zero, which lets the caller shift and merge three
  // channels.
  return _mm256_blendv_epi8(_mm256_and_si256(stepped, reached), _mm256_set1_epi32(255), top);
}

}  // namespace

// Call only where the processor has AVX2, as nothing here checks for it.
__attribute__((target("avx2"))) size_t srgb8_to_lab_d50_avx2(const LabTables& t, const uint8_t* rgb, size_t n,
                                                              float* l, float* a, float* b) {
  const __m256i pixel_offsets = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  size_t p = 0;
  // Strictly less: with n = 8 the last gather would read bytes 21 to 24 of a 24-byte run. So n = 8
  // converts none, n = 9 converts 8 and n = 16 also 8.
  for (; p + kLanes < n; p += kLanes) {
    const __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(rgb + 3 * p), pixel_offsets, 1);
    const Lanes3 linear{linear_channel(t, pixels, 0), linear_channel(t, pixels, 1), linear_channel(t, pixels, 2)};
    const Lanes3 xyz = matrix_apply(t.prophoto_to_xyz, matrix_apply(t.srgb_to_prophoto, linear));
    // Clamped before lab_f, which shifts the raw bits and would take a sign bit for part of the
    // exponent.
    const __m256 fx = lab_f(t, non_negative(_mm256_div_ps(xyz.v0, _mm256_set1_ps(kD50WhiteX))));
    const __m256 fy = lab_f(t, non_negative(xyz.v1));
    const __m256 fz = lab_f(t, non_negative(_mm256_div_ps(xyz.v2, _mm256_set1_ps(kD50WhiteZ))));
    _mm256_storeu_ps(l + p, _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(116.0f), fy), _mm256_set1_ps(16.0f)));
    _mm256_storeu_ps(a + p, _mm256_mul_ps(_mm256_set1_ps(500.0f), _mm256_sub_ps(fx, fy)));
    _mm256_storeu_ps(b + p, _mm256_mul_ps(_mm256_set1_ps(200.0f), _mm256_sub_ps(fy, fz)));
  }
  return p;
}

__attribute__((target("avx2"))) size_t lab_d50_to_srgb8_avx2(const LabTables& t, const float* l, const float* a,
                                                              const float* b, size_t n, uint8_t* rgb) {
  size_t p = 0;
  // Here a full last group is allowed, since the plane loads read exactly eight floats: n = 16
  // converts all 16.
  for (; p + kLanes <= n; p += kLanes) {
    const __m256 fy =
        _mm256_div_ps(_mm256_add_ps(_mm256_loadu_ps(l + p), _mm256_set1_ps(16.0f)), _mm256_set1_ps(116.0f));
    const __m256 fx = _mm256_add_ps(fy, _mm256_div_ps(_mm256_loadu_ps(a + p), _mm256_set1_ps(500.0f)));
    const __m256 fz = _mm256_sub_ps(fy, _mm256_div_ps(_mm256_loadu_ps(b + p), _mm256_set1_ps(200.0f)));
    const Lanes3 xyz{_mm256_mul_ps(lab_f_inverse(fx), _mm256_set1_ps(kD50WhiteX)), lab_f_inverse(fy),
                     _mm256_mul_ps(lab_f_inverse(fz), _mm256_set1_ps(kD50WhiteZ))};
    const Lanes3 prophoto = matrix_apply(t.xyz_to_prophoto, xyz);
    // Negatives are removed between the two matrices, as the second would spread them into all
    // three sRGB channels.
    const Lanes3 linear = matrix_apply(
        t.prophoto_to_srgb, {non_negative(prophoto.v0), non_negative(prophoto.v1), non_negative(prophoto.v2)});
    // Red goes in the low byte, then green and blue, the same layout that the forward gather
    // reads.
    const __m256i pixels = _mm256_or_si256(
        _mm256_or_si256(encoded_bytes(t, linear.v0), _mm256_slli_epi32(encoded_bytes(t, linear.v1), 8)),
        _mm256_slli_epi32(encoded_bytes(t, linear.v2), 16));
    store_rgb8_lanes(pixels, rgb + 3 * p);
  }
  return p;
}

}  // namespace engine
#endif
