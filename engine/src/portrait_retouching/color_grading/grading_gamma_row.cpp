// The table power over rows of values: eight lanes of AVX2 that repeat the scalar call's double
// arithmetic operation for operation (compiled unfused, so that every lane rounds as the scalar code does),
// the scalar call for the lanes outside the table's range and for the tail of a row.
#include "portrait_retouching/color_grading/grading_gamma.h"

#include <cstdint>

#include "image/vector_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

#if defined(__x86_64__)
struct GammaTableLanes {
  static constexpr std::size_t kLanes = 8;

  // Four lanes of doubles: m^exponent by the segment's quartic times 2^(e * exponent). Each lane's first four
  // coefficients come in one load and are transposed into a vector per coefficient.
  __attribute__((target("avx2"))) static __m128 power_of_four(const GammaTable& table, __m128i mantissa_bits,
                                                              __m128i biased) {
    const __m128i index = _mm_srli_epi32(mantissa_bits, GammaTable::kMantissaBits - GammaTable::kSegmentBits);
    alignas(16) std::int32_t segment[4];
    alignas(16) std::int32_t octave[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(segment), index);
    _mm_store_si128(reinterpret_cast<__m128i*>(octave), biased);
    const auto& segments = table.segments_;
    const __m256d s0 = _mm256_loadu_pd(segments[segment[0]].data());
    const __m256d s1 = _mm256_loadu_pd(segments[segment[1]].data());
    const __m256d s2 = _mm256_loadu_pd(segments[segment[2]].data());
    const __m256d s3 = _mm256_loadu_pd(segments[segment[3]].data());
    const __m256d even01 = _mm256_unpacklo_pd(s0, s1);
    const __m256d odd01 = _mm256_unpackhi_pd(s0, s1);
    const __m256d even23 = _mm256_unpacklo_pd(s2, s3);
    const __m256d odd23 = _mm256_unpackhi_pd(s2, s3);
    const __m256d c0 = _mm256_permute2f128_pd(even01, even23, 0x20);
    const __m256d c1 = _mm256_permute2f128_pd(odd01, odd23, 0x20);
    const __m256d c2 = _mm256_permute2f128_pd(even01, even23, 0x31);
    const __m256d c3 = _mm256_permute2f128_pd(odd01, odd23, 0x31);
    const __m256d c4 = _mm256_setr_pd(segments[segment[0]][4], segments[segment[1]][4], segments[segment[2]][4],
                                      segments[segment[3]][4]);
    const auto& powers = table.exponent_powers_;
    const __m256d scale = _mm256_setr_pd(powers[octave[0]], powers[octave[1]], powers[octave[2]], powers[octave[3]]);

    const __m256d m = _mm256_cvtps_pd(_mm_castsi128_ps(_mm_or_si128(mantissa_bits, _mm_set1_epi32(0x3f800000))));
    const __m256d centre = _mm256_add_pd(
        _mm256_set1_pd(1.0), _mm256_div_pd(_mm256_add_pd(_mm256_cvtepi32_pd(index), _mm256_set1_pd(0.5)),
                                           _mm256_set1_pd(static_cast<double>(1u << GammaTable::kSegmentBits))));
    const __m256d d = _mm256_sub_pd(m, centre);
    __m256d power = _mm256_add_pd(_mm256_mul_pd(c4, d), c3);
    power = _mm256_add_pd(_mm256_mul_pd(power, d), c2);
    power = _mm256_add_pd(_mm256_mul_pd(power, d), c1);
    power = _mm256_add_pd(_mm256_mul_pd(power, d), c0);
    power = _mm256_mul_pd(power, scale);
    const __m256d overflow = _mm256_cmp_pd(power, _mm256_set1_pd(GammaTable::kFloatMax), _CMP_GT_OQ);
    const __m256d rounded = _mm256_blendv_pd(
        power, _mm256_set1_pd(std::numeric_limits<double>::infinity()), overflow);
    return _mm256_cvtpd_ps(rounded);
  }

  // Eight values from `in` to `out`; with `positive_only`, 0 for the values that are not above 0.
  __attribute__((target("avx2"))) static void power_of_eight(const GammaTable& table, const float* in, float* out,
                                                             bool positive_only) {
    const __m256 v = _mm256_loadu_ps(in);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 positive = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 taken = positive_only ? _mm256_blendv_ps(one, v, positive) : v;
    const __m256i bits = _mm256_castps_si256(taken);
    const __m256i biased = _mm256_srli_epi32(bits, GammaTable::kMantissaBits);
    // Subnormals, zeros, infinities, NaNs and negatives: the scalar call, after the lanes hold 1.
    const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), biased);
    const __m256i above = _mm256_cmpgt_epi32(biased, _mm256_set1_epi32(254));
    const __m256i outside = _mm256_or_si256(below, above);
    const __m256i safe_bits = _mm256_blendv_epi8(bits, _mm256_castps_si256(one), outside);
    const __m256i safe_biased = _mm256_srli_epi32(safe_bits, GammaTable::kMantissaBits);
    const __m256i mantissa = _mm256_and_si256(safe_bits, _mm256_set1_epi32((1 << GammaTable::kMantissaBits) - 1));
    const __m128 low = power_of_four(table, _mm256_castsi256_si128(mantissa), _mm256_castsi256_si128(safe_biased));
    const __m128 high =
        power_of_four(table, _mm256_extracti128_si256(mantissa, 1), _mm256_extracti128_si256(safe_biased, 1));
    __m256 result = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    if (positive_only) result = _mm256_and_ps(result, positive);
    int scalar_lanes = _mm256_movemask_ps(_mm256_castsi256_ps(outside));
    if (scalar_lanes == 0) {
      _mm256_storeu_ps(out, result);
      return;
    }
    float kept[kLanes];  // `out` may be `in`
    _mm256_storeu_ps(kept, v);
    _mm256_storeu_ps(out, result);
    while (scalar_lanes != 0) {
      const int lane = __builtin_ctz(static_cast<unsigned>(scalar_lanes));
      scalar_lanes &= scalar_lanes - 1;
      out[lane] = table(kept[lane]);
    }
  }

  __attribute__((target("avx2"))) static std::size_t rows(const GammaTable& table, const float* in, float* out,
                                                          std::size_t count, bool positive_only) {
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) power_of_eight(table, in + i, out + i, positive_only);
    return i;
  }
};
#endif

namespace {

// How many leading values the vector lanes did: none without AVX2.
std::size_t vector_prefix(const GammaTable& table, const float* in, float* out, std::size_t count,
                          bool positive_only) {
#if defined(__x86_64__)
  static const bool avx2 = cpu_runs_avx2();
  if (avx2) return GammaTableLanes::rows(table, in, out, count, positive_only);
#endif
  (void)table, (void)in, (void)out, (void)count, (void)positive_only;
  return 0;
}

}  // namespace

void GammaTable::power_row(const float* in, float* out, std::size_t count) const {
  for (std::size_t i = vector_prefix(*this, in, out, count, false); i < count; ++i) out[i] = (*this)(in[i]);
}

void GammaTable::positive_power_row(const float* in, float* out, std::size_t count) const {
  for (std::size_t i = vector_prefix(*this, in, out, count, true); i < count; ++i) {
    out[i] = in[i] > 0.0f ? (*this)(in[i]) : 0.0f;
  }
}

}  // namespace engine
