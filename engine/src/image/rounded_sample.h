// A float rounded half away from zero and clamped to an unsigned sample type, without the library call.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace engine {

// The same value as clamp(std::round(v), 0, max of T) for every v that is a number (NaN gives 0): below
// 65536 a float minus its whole part is exact, so halves round up exactly as std::round rounds them away
// from zero.
template <class T>
  requires(std::is_unsigned_v<T> && sizeof(T) <= 2)
T rounded_sample(float v) {
  if (!(v > 0.0f)) return 0;
  constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
  if (v >= top) return std::numeric_limits<T>::max();
  const auto whole = static_cast<uint32_t>(v);
  return static_cast<T>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

inline uint8_t rounded_byte(float v) { return rounded_sample<uint8_t>(v); }

#if defined(__x86_64__)
// rounded_byte of four floats at once, in the low four bytes (first lane lowest). Clamped first, NaN to 0
// (max keeps its second operand when one is NaN); then the same whole part and half test as above.
inline uint32_t rounded_bytes(__m128 v) {
  const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(clamped);
  const __m128 up = _mm_cmpge_ps(_mm_sub_ps(clamped, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
  const __m128i rounded = _mm_sub_epi32(whole, _mm_castps_si128(up));
  const __m128i words = _mm_packs_epi32(rounded, rounded);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#endif

}  // namespace engine
