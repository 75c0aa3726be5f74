#include "image/resample.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "image/rounded_sample.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

float sinc(float x) {
  if (x == 0.0f) return 1.0f;
  const float a = x * std::numbers::pi_v<float>;
  return std::sin(a) / a;
}

float kernel(ResampleFilter filter, float x) {
  const float ax = std::fabs(x);
  switch (filter) {
    case ResampleFilter::Nearest:
      // Half-open, so a sample centre exactly between two pixels takes one of them.
      return (x >= -0.5f && x < 0.5f) ? 1.0f : 0.0f;
    case ResampleFilter::Triangle:
      return ax < 1.0f ? 1.0f - ax : 0.0f;
    case ResampleFilter::CatmullRom:
      if (ax < 1.0f) return (1.5f * ax - 2.5f) * ax * ax + 1.0f;
      if (ax < 2.0f) return ((-0.5f * ax + 2.5f) * ax - 4.0f) * ax + 2.0f;
      return 0.0f;
    case ResampleFilter::Lanczos3:
      return ax < 3.0f ? sinc(x) * sinc(x / 3.0f) : 0.0f;
  }
  return 0.0f;
}

float support_of(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::Nearest: return 0.5f;
    case ResampleFilter::Triangle: return 1.0f;
    case ResampleFilter::CatmullRom: return 2.0f;
    case ResampleFilter::Lanczos3: return 3.0f;
  }
  return 1.0f;
}


template <class T>
T to_sample(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    return rounded_sample<T>(v);
  }
}

// Both passes add their weighted samples one tap after the other from 0, so every output is the same
// sum in the same order as a plain loop, whichever kernel or SIMD width computes it.
constexpr size_t kColumnStretch = 2048;
constexpr uint32_t kRowGroup = 4;

using PixelLanes = float __attribute__((vector_size(4 * sizeof(float))));

// Adds `count` weighted input rows from `src` (already at the stretch's first column) into `sums`, four
// taps per sweep of the stretch, still added one after the other.
template <class T>
[[gnu::always_inline]] inline void add_weighted_rows(const T* src, size_t row_len, const float* __restrict weights,
                                                     uint32_t count, size_t length, float* __restrict sums) {
  uint32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const T* __restrict src0 = src + size_t{k} * row_len;
    const T* __restrict src1 = src0 + row_len;
    const T* __restrict src2 = src1 + row_len;
    const T* __restrict src3 = src2 + row_len;
    const float w0 = weights[k];
    const float w1 = weights[k + 1];
    const float w2 = weights[k + 2];
    const float w3 = weights[k + 3];
    for (size_t i = 0; i < length; ++i) {
      sums[i] = (((sums[i] + w0 * static_cast<float>(src0[i])) + w1 * static_cast<float>(src1[i])) +
                 w2 * static_cast<float>(src2[i])) +
                w3 * static_cast<float>(src3[i]);
    }
  }
  for (; k < count; ++k) {
    const T* __restrict row = src + size_t{k} * row_len;
    const float weight = weights[k];
    for (size_t i = 0; i < length; ++i) sums[i] += weight * static_cast<float>(row[i]);
  }
}

// One output row of the vertical pass: dst[i] = Σ weights[k] × rows[first + k][i], k ascending, for the
// `count` taps from input row `first`; rows are `row_len` samples long. The row is summed a stretch at a
// time, input row after input row, so the stretch of sums stays in the first-level cache while each
// input row is read in order. Plain loops: the compiler vectorises them (each lane keeps its own order).
template <class T>
[[gnu::always_inline]] inline void weighted_rows(const T* __restrict in, size_t row_len, uint32_t first,
                                                 const float* __restrict weights, uint32_t count,
                                                 float* __restrict dst) {
  const T* base = in + size_t{first} * row_len;
  for (size_t begin = 0; begin < row_len; begin += kColumnStretch) {
    const size_t length = std::min(kColumnStretch, row_len - begin);
    float* __restrict sums = dst + begin;
    for (size_t i = 0; i < length; ++i) sums[i] = 0.0f;
    add_weighted_rows(base + begin, row_len, weights, count, length, sums);
  }
}

__attribute__((target_clones("avx2", "default"))) void weighted_rows_u8(const uint8_t* in, size_t row_len,
                                                                        uint32_t first, const float* weights,
                                                                        uint32_t count, float* dst) {
  weighted_rows(in, row_len, first, weights, count, dst);
}
__attribute__((target_clones("avx2", "default"))) void weighted_rows_u16(const uint16_t* in, size_t row_len,
                                                                         uint32_t first, const float* weights,
                                                                         uint32_t count, float* dst) {
  weighted_rows(in, row_len, first, weights, count, dst);
}
__attribute__((target_clones("avx2", "default"))) void weighted_rows_f32(const float* in, size_t row_len,
                                                                         uint32_t first, const float* weights,
                                                                         uint32_t count, float* dst) {
  weighted_rows(in, row_len, first, weights, count, dst);
}

#if defined(__x86_64__)
// The 8-bit form for short filters, its sums held in registers across all taps: 32 samples at a time, each
// tap widened straight to 32 bits and added in tap order, as the plain loop does. With many taps the rows
// read for one block no longer stay in cache, and the stretch loop above is faster.
constexpr uint32_t kRegisterTaps = 32;

__attribute__((target("avx2"))) void weighted_rows_u8_in_registers(const uint8_t* in, size_t row_len, uint32_t first,
                                                                    const float* weights, uint32_t count, float* dst) {
  const uint8_t* base = in + size_t{first} * row_len;
  size_t i = 0;
  for (; i + 32 <= row_len; i += 32) {
    __m256 sums[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    const uint8_t* src = base + i;
    for (uint32_t k = 0; k < count; ++k, src += row_len) {
      const __m256 weight = _mm256_broadcast_ss(weights + k);
      for (size_t b = 0; b < 4; ++b) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 8 * b));
        sums[b] = _mm256_add_ps(sums[b], _mm256_mul_ps(weight, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes))));
      }
    }
    for (size_t b = 0; b < 4; ++b) _mm256_storeu_ps(dst + i + 8 * b, sums[b]);
  }
  for (; i < row_len; ++i) {
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k) sum += weights[k] * static_cast<float>(base[size_t{k} * row_len + i]);
    dst[i] = sum;
  }
}
#endif

void weighted_input_rows(const uint8_t* in, size_t row_len, uint32_t first, const float* weights, uint32_t count,
                         float* dst) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && count <= kRegisterTaps) return weighted_rows_u8_in_registers(in, row_len, first, weights, count, dst);
#endif
  weighted_rows_u8(in, row_len, first, weights, count, dst);
}
void weighted_input_rows(const uint16_t* in, size_t row_len, uint32_t first, const float* weights, uint32_t count,
                         float* dst) {
  weighted_rows_u16(in, row_len, first, weights, count, dst);
}
void weighted_input_rows(const float* in, size_t row_len, uint32_t first, const float* weights, uint32_t count,
                         float* dst) {
  weighted_rows_f32(in, row_len, first, weights, count, dst);
}

// Two neighbouring output rows of the 8-bit vertical pass share most of their input rows: each shared row
// is read and widened once for both. Taps of one output row, as the pair kernels take them.
struct RowTaps {
  uint32_t first;
  const float* weights;
  uint32_t count;
  uint32_t end() const { return first + count; }
};

// Input rows [a.first, a_only_end) feed only `a`, [b.first, a.end()) both, [b_only_begin, b.end()) only `b`;
// each output still adds its own taps in ascending order from zero.
struct RowSpans {
  uint32_t a_only_end;
  uint32_t b_only_begin;
  explicit RowSpans(const RowTaps& a, const RowTaps& b)
      : a_only_end(std::min(a.end(), b.first)), b_only_begin(std::max(a.end(), b.first)) {}
};

// Adds the rows both outputs read, two taps per sweep of the stretch.
[[gnu::always_inline]] inline void add_weighted_rows_to_both(const uint8_t* src, size_t row_len,
                                                             const float* __restrict wa, const float* __restrict wb,
                                                             uint32_t count, size_t length, float* __restrict sa,
                                                             float* __restrict sb) {
  uint32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const uint8_t* __restrict src0 = src + size_t{k} * row_len;
    const uint8_t* __restrict src1 = src0 + row_len;
    const float a0 = wa[k], a1 = wa[k + 1], b0 = wb[k], b1 = wb[k + 1];
    for (size_t i = 0; i < length; ++i) {
      const float v0 = static_cast<float>(src0[i]);
      const float v1 = static_cast<float>(src1[i]);
      sa[i] = (sa[i] + a0 * v0) + a1 * v1;
      sb[i] = (sb[i] + b0 * v0) + b1 * v1;
    }
  }
  for (; k < count; ++k) {
    const uint8_t* __restrict row = src + size_t{k} * row_len;
    for (size_t i = 0; i < length; ++i) {
      const float v = static_cast<float>(row[i]);
      sa[i] += wa[k] * v;
      sb[i] += wb[k] * v;
    }
  }
}

// The pair kernel without AVX2. Long filters read hundreds of rows per output: whole rows (up to this many
// samples) are read from start to end, which the hardware prefetcher follows, and the two rows of sums
// still fit the second-level cache.
constexpr size_t kPairColumnStretch = 16384;

__attribute__((target_clones("avx2", "default"))) void weighted_row_pair_u8(const uint8_t* in, size_t row_len,
                                                                            RowTaps a, RowTaps b, float* dst_a,
                                                                            float* dst_b) {
  const RowSpans spans(a, b);
  for (size_t begin = 0; begin < row_len; begin += kPairColumnStretch) {
    const size_t length = std::min(kPairColumnStretch, row_len - begin);
    float* __restrict sa = dst_a + begin;
    float* __restrict sb = dst_b + begin;
    for (size_t i = 0; i < length; ++i) sa[i] = 0.0f;
    for (size_t i = 0; i < length; ++i) sb[i] = 0.0f;
    const uint8_t* column = in + begin;
    add_weighted_rows(column + size_t{a.first} * row_len, row_len, a.weights, spans.a_only_end - a.first, length, sa);
    if (b.first < a.end()) {
      add_weighted_rows_to_both(column + size_t{b.first} * row_len, row_len, a.weights + (b.first - a.first),
                                b.weights, a.end() - b.first, length, sa, sb);
    }
    add_weighted_rows(column + size_t{spans.b_only_begin} * row_len, row_len,
                      b.weights + (spans.b_only_begin - b.first), b.end() - spans.b_only_begin, length, sb);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256 widened_u8(const uint8_t* src) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src))));
}

// A pair's rows are walked a block of columns at a time, more rows than the hardware prefetcher follows:
// each row is fetched this many bytes ahead.
constexpr uintptr_t kPrefetchAhead = 256;

// By address: on a row's last blocks the line ahead lies past the image, where no pointer may point (a
// prefetch there is harmless).
__attribute__((target("avx2"))) inline void prefetch_ahead(const uint8_t* src) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(src) + kPrefetchAhead), _MM_HINT_T0);
}

// The register kernel for two output rows: 32 samples of both at a time.

__attribute__((target("avx2"))) void weighted_row_pair_u8_in_registers(const uint8_t* in, size_t row_len, RowTaps a,
                                                                        RowTaps b, float* dst_a, float* dst_b) {
  const RowSpans spans(a, b);
  size_t i = 0;
  for (; i + 32 <= row_len; i += 32) {
    __m256 sa[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    __m256 sb[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    const uint8_t* column = in + i;
    for (uint32_t r = a.first; r < spans.a_only_end; ++r) {
      const __m256 weight = _mm256_broadcast_ss(a.weights + (r - a.first));
      const uint8_t* src = column + size_t{r} * row_len;
      prefetch_ahead(src);
      for (size_t g = 0; g < 4; ++g) sa[g] = _mm256_add_ps(sa[g], _mm256_mul_ps(weight, widened_u8(src + 8 * g)));
    }
    for (uint32_t r = b.first; r < a.end(); ++r) {
      const __m256 wa = _mm256_broadcast_ss(a.weights + (r - a.first));
      const __m256 wb = _mm256_broadcast_ss(b.weights + (r - b.first));
      const uint8_t* src = column + size_t{r} * row_len;
      prefetch_ahead(src);
      for (size_t g = 0; g < 4; ++g) {
        const __m256 v = widened_u8(src + 8 * g);
        sa[g] = _mm256_add_ps(sa[g], _mm256_mul_ps(wa, v));
        sb[g] = _mm256_add_ps(sb[g], _mm256_mul_ps(wb, v));
      }
    }
    for (uint32_t r = spans.b_only_begin; r < b.end(); ++r) {
      const __m256 weight = _mm256_broadcast_ss(b.weights + (r - b.first));
      const uint8_t* src = column + size_t{r} * row_len;
      prefetch_ahead(src);
      for (size_t g = 0; g < 4; ++g) sb[g] = _mm256_add_ps(sb[g], _mm256_mul_ps(weight, widened_u8(src + 8 * g)));
    }
    for (size_t g = 0; g < 4; ++g) {
      _mm256_storeu_ps(dst_a + i + 8 * g, sa[g]);
      _mm256_storeu_ps(dst_b + i + 8 * g, sb[g]);
    }
  }
  for (const auto& [taps, dst] : {std::pair{a, dst_a}, std::pair{b, dst_b}}) {
    const uint8_t* base = in + size_t{taps.first} * row_len;
    for (size_t j = i; j < row_len; ++j) {
      float sum = 0.0f;
      for (uint32_t k = 0; k < taps.count; ++k) {
        sum += taps.weights[k] * static_cast<float>(base[size_t{k} * row_len + j]);
      }
      dst[j] = sum;
    }
  }
}
#endif

// Both rows' vertical sums when their taps move forward together (always, for the taps computed here);
// false leaves the rows to be summed one at a time.
bool weighted_input_row_pair(const uint8_t* in, size_t row_len, const RowTaps& a, const RowTaps& b, float* dst_a,
                             float* dst_b) {
  if (b.first < a.first || b.end() < a.end()) return false;
#if defined(__x86_64__)
  // Unlike one row alone, a pair is faster in registers whatever its length: each block of a row serves
  // both outputs, and the rows are fetched ahead.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    weighted_row_pair_u8_in_registers(in, row_len, a, b, dst_a, dst_b);
    return true;
  }
#endif
  weighted_row_pair_u8(in, row_len, a, b, dst_a, dst_b);
  return true;
}
template <class T>
bool weighted_input_row_pair(const T*, size_t, const RowTaps&, const RowTaps&, float*, float*) {
  return false;
}

RowTaps row_taps_of(const ResampleTaps& taps, uint32_t y) {
  const uint32_t offset = taps.offset[y];
  return RowTaps{taps.first[y], taps.weights.data() + offset, taps.offset[y + 1] - offset};
}

// Vertical pass of output rows y and y + 1 together; false when they are to be done one at a time.
template <class T>
bool column_row_pair(std::span<const T> in, size_t row_len, const ResampleTaps& taps, uint32_t y, float* dst_a,
                     float* dst_b) {
  return weighted_input_row_pair(in.data(), row_len, row_taps_of(taps, y), row_taps_of(taps, y + 1), dst_a, dst_b);
}

// Vertical pass of output row y into `dst` (w × channels floats).
template <class T>
void column_row(std::span<const T> in, size_t row_len, const ResampleTaps* taps, uint32_t y, float* dst) {
  if (taps == nullptr) {
    const T* src = in.data() + size_t{y} * row_len;
    for (size_t i = 0; i < row_len; ++i) dst[i] = static_cast<float>(src[i]);
    return;
  }
  const uint32_t offset = taps->offset[y];
  weighted_input_rows(in.data(), row_len, taps->first[y], taps->weights.data() + offset, taps->offset[y + 1] - offset,
                      dst);
}

// Where the horizontal kernels read the taps of `Group` neighbouring outputs from x, and how many taps all
// of them have.
template <uint32_t Group>
struct GroupTaps {
  std::array<const float*, Group> pixels;
  std::array<const float*, Group> weights;
  std::array<uint32_t, Group> counts;
  uint32_t shared = std::numeric_limits<uint32_t>::max();
  GroupTaps(const float* src, uint32_t channels, const ResampleTaps& taps, uint32_t x) {
    for (uint32_t g = 0; g < Group; ++g) {
      pixels[g] = src + size_t{taps.first[x + g]} * channels;
      weights[g] = taps.weights.data() + taps.offset[x + g];
      counts[g] = taps.offset[x + g + 1] - taps.offset[x + g];
      shared = std::min(shared, counts[g]);
    }
  }
};

// Horizontal pass of `Group` neighbouring outputs from x of a float row with 3 or 4 channels: each
// pixel's channels share four SIMD lanes (the fourth lane of a 3-channel pixel reads the next pixel, or
// the row's padding, and is dropped); the outputs' sums are in flight together.
template <uint32_t Group, class T>
void pixel_group(const float* src, uint32_t channels, const ResampleTaps& taps, uint32_t x, T* dst) {
  const GroupTaps<Group> group(src, channels, taps, x);
  const auto& [pixels, weights, counts, shared] = group;
  PixelLanes sum[Group] = {};
  PixelLanes lanes;
  for (uint32_t k = 0; k < shared; ++k) {
    for (uint32_t g = 0; g < Group; ++g) {
      std::memcpy(&lanes, pixels[g] + size_t{k} * channels, sizeof(lanes));
      sum[g] = sum[g] + weights[g][k] * lanes;
    }
  }
  for (uint32_t g = 0; g < Group; ++g) {
    for (uint32_t k = shared; k < counts[g]; ++k) {
      std::memcpy(&lanes, pixels[g] + size_t{k} * channels, sizeof(lanes));
      sum[g] = sum[g] + weights[g][k] * lanes;
    }
    for (uint32_t c = 0; c < channels; ++c) dst[size_t{x + g} * channels + c] = to_sample<T>(sum[g][c]);
  }
}

#if defined(__x86_64__)
// The taps of output x + g past the group's shared count added to its lanes `own`, and its samples stored.
template <class T, uint32_t channels>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void pixel_pair_output(__m128 own,
                                                                                   const GroupTaps<kRowGroup>& group,
                                                                                   uint32_t g, uint32_t x, T* dst) {
  for (uint32_t k = group.shared; k < group.counts[g]; ++k) {
    own = _mm_add_ps(own, _mm_mul_ps(_mm_set1_ps(group.weights[g][k]),
                                     _mm_loadu_ps(group.pixels[g] + size_t{k} * channels)));
  }
  T* pixel = dst + size_t{x + g} * channels;
  // Three or four stores of a known count: a copy of `channels` samples becomes a call to memcpy per pixel.
  if constexpr (std::is_same_v<T, uint8_t>) {
    const uint32_t bytes = rounded_bytes(own);
    if (channels == 4) {
      std::memcpy(pixel, &bytes, 4);
    } else {
      std::memcpy(pixel, &bytes, 3);
    }
  } else {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, own);
    pixel[0] = to_sample<T>(lanes[0]);
    pixel[1] = to_sample<T>(lanes[1]);
    pixel[2] = to_sample<T>(lanes[2]);
    if (channels == 4) pixel[3] = to_sample<T>(lanes[3]);
  }
}

// pixel_group for four outputs with AVX2: two outputs' pixels share one register, four lanes each, so a
// tap of both is one multiply and one add. Taps past the pair's shorter filter go on in each output's own
// half; every lane still adds its taps in order from zero, so the sums are pixel_group's.
// `channels` is 3 or 4, fixed so that the strides and stores are known.
template <class T, uint32_t channels>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void pixel_pairs(const float* src,
                                                                              const ResampleTaps& taps, uint32_t x,
                                                                              T* dst) {
  constexpr uint32_t kPairs = kRowGroup / 2;
  const GroupTaps<kRowGroup> group(src, channels, taps, x);
  const auto& [pixels, weights, counts, shared] = group;
  __m256 sum[kPairs];
  for (uint32_t p = 0; p < kPairs; ++p) sum[p] = _mm256_setzero_ps();
  for (uint32_t k = 0; k < shared; ++k) {
    const size_t at = size_t{k} * channels;
    for (uint32_t p = 0; p < kPairs; ++p) {
      const __m256 lanes = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pixels[2 * p] + at)),
                                                _mm_loadu_ps(pixels[2 * p + 1] + at), 1);
      const __m256 weight = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_broadcast_ss(weights[2 * p] + k)),
                                                 _mm_broadcast_ss(weights[2 * p + 1] + k), 1);
      sum[p] = _mm256_add_ps(sum[p], _mm256_mul_ps(weight, lanes));
    }
  }
  // Each output by name, so that the sums stay in registers instead of an array indexed at run time.
  pixel_pair_output<T, channels>(_mm256_castps256_ps128(sum[0]), group, 0, x, dst);
  pixel_pair_output<T, channels>(_mm256_extractf128_ps(sum[0], 1), group, 1, x, dst);
  pixel_pair_output<T, channels>(_mm256_castps256_ps128(sum[1]), group, 2, x, dst);
  pixel_pair_output<T, channels>(_mm256_extractf128_ps(sum[1], 1), group, 3, x, dst);
}

// The whole groups of a row by pixel_pairs, in one call: a call per group costs more than a short filter's
// sums. Returns where the groups end.
template <class T, uint32_t channels>
__attribute__((target("avx2"))) uint32_t pixel_pairs_row(const float* src, const ResampleTaps& taps, uint32_t new_w,
                                                         T* dst) {
  uint32_t x = 0;
  for (; x + kRowGroup <= new_w; x += kRowGroup) pixel_pairs<T, channels>(src, taps, x, dst);
  return x;
}
#endif

template <class T>
void pixel_row(const float* src, uint32_t channels, const ResampleTaps& taps, uint32_t new_w, T* dst) {
  uint32_t x = 0;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    x = channels == 3 ? pixel_pairs_row<T, 3>(src, taps, new_w, dst) : pixel_pairs_row<T, 4>(src, taps, new_w, dst);
  }
#endif
  for (; x + kRowGroup <= new_w; x += kRowGroup) pixel_group<kRowGroup>(src, channels, taps, x, dst);
  for (; x < new_w; ++x) pixel_group<1>(src, channels, taps, x, dst);
}

// Horizontal pass of one float row with any channel count.
template <class T>
void plain_row(const float* src, uint32_t channels, const ResampleTaps& taps, uint32_t new_w, T* dst) {
  std::vector<float> sum(channels);
  for (uint32_t x = 0; x < new_w; ++x) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (uint32_t k = taps.offset[x]; k < taps.offset[x + 1]; ++k) {
      const float weight = taps.weights[k];
      const float* pixel = src + size_t{taps.first[x] + (k - taps.offset[x])} * channels;
      for (uint32_t c = 0; c < channels; ++c) sum[c] += weight * pixel[c];
    }
    for (uint32_t c = 0; c < channels; ++c) dst[size_t{x} * channels + c] = to_sample<T>(sum[c]);
  }
}

// Where the passes put the output rows: straight into the whole result, or one row at a time to a taker.
template <class Out>
struct RowTarget {
  Out* image = nullptr;  // new_w × new_h × channels samples; null when the rows go to take_row
  const ResampledRowTaker* take_row = nullptr;
};

// The vertical pass's input read where it lies.
template <class In>
class DirectRows {
 public:
  DirectRows(std::span<const In> in, size_t row_len) : in_(in), row_len_(row_len) {}
  void prepare(const ResampleTaps*, uint32_t, uint32_t) {}
  bool pair(const ResampleTaps& taps, uint32_t y, float* dst_a, float* dst_b) const {
    return column_row_pair(in_, row_len_, taps, y, dst_a, dst_b);
  }
  void row(const ResampleTaps* taps, uint32_t y, float* dst) const { column_row(in_, row_len_, taps, y, dst); }

 private:
  std::span<const In> in_;
  size_t row_len_;
};

// The input rows [first, end) that output rows [y_begin, y_end) read (those rows themselves without taps).
struct InputBand {
  uint32_t first = 0;
  uint32_t end = 0;
  InputBand(const ResampleTaps* taps, uint32_t y_begin, uint32_t y_end, uint32_t height)
      : first(taps ? taps->first[y_begin] : y_begin), end(y_end) {
    if (taps) {
      end = 0;
      for (uint32_t y = y_begin; y != y_end; ++y) end = std::max(end, row_taps_of(*taps, y).end());
    }
    end = std::min(end, height);
  }
  uint32_t rows() const { return end - first; }
  // Output row y's taps counted from the band's first row.
  RowTaps taps_of(const ResampleTaps& taps, uint32_t y) const {
    RowTaps t = row_taps_of(taps, y);
    t.first -= first;
    return t;
  }
};

// Every byte divided by 255, as the conversion to floats divides it: a look-up per sample instead of a
// division.
const std::array<float, 256>& byte_quotients() {
  static const std::array<float, 256> quotients = [] {
    std::array<float, 256> q{};
    for (size_t b = 0; b < q.size(); ++b) q[b] = static_cast<float>(b) / 255.0f;
    return q;
  }();
  return quotients;
}

// `count` packed RGB pixels from `src` as RGBA floats (byte / 255, alpha 1) into `dst`, by the look-up.
void rgb8_as_rgba_floats_plain(const uint8_t* src, size_t count, float* dst) {
  const std::array<float, 256>& unit = byte_quotients();
  for (size_t i = 0; i < count; ++i, src += 3, dst += 4) {
    for (size_t c = 0; c < 3; ++c) dst[c] = unit[src[c]];
    dst[3] = 1.0f;
  }
}

#if defined(__x86_64__)
// The same four pixels at a time: the division is IEEE's correctly rounded one, as the look-up's, so every
// float is the table's. The loads read 16 bytes for 12, so the last pixels, whose load would end past the
// row, are left to the look-up.
__attribute__((target("avx2"))) void rgb8_as_rgba_floats_avx2(const uint8_t* src, size_t count, float* dst) {
  constexpr size_t kLoadPixels = 6;  // 16 bytes reach into the sixth pixel
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256 divisor = _mm256_set1_ps(255.0f);
  const __m256 one = _mm256_set1_ps(1.0f);
  constexpr int kAlphaLanes = 0x88;  // lanes 3 and 7: the alpha of two pixels
  size_t i = 0;
  for (; i + kLoadPixels <= count; i += 4, src += 12, dst += 16) {
    const __m128i rgbx = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), spread);
    const __m256 low = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(rgbx)), divisor);
    const __m256 high =
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(rgbx, rgbx))), divisor);
    _mm256_storeu_ps(dst, _mm256_blend_ps(low, one, kAlphaLanes));
    _mm256_storeu_ps(dst + 8, _mm256_blend_ps(high, one, kAlphaLanes));
  }
  rgb8_as_rgba_floats_plain(src, count - i, dst);
}
#endif

void rgb8_as_rgba_floats(const uint8_t* src, size_t count, float* dst) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return rgb8_as_rgba_floats_avx2(src, count, dst);
#endif
  rgb8_as_rgba_floats_plain(src, count, dst);
}

// The rows of one band, which prepare() writes whole before any is read: sized exactly to the band
// (the sanitizers see a read past it) and not cleared first. A row source is copied for each worker before
// it prepares anything, so a copy starts without rows of its own.
template <class T>
class BandRows {
 public:
  BandRows() = default;
  BandRows(const BandRows&) {}
  BandRows& operator=(const BandRows&) = delete;
  T* resize(size_t count) {
    if (count != count_) {
      data_ = std::make_unique_for_overwrite<T[]>(count);
      count_ = count;
    }
    return data_.get();
  }
  const T* data() const { return data_.get(); }

 private:
  std::unique_ptr<T[]> data_;
  size_t count_ = 0;
};

// Packed RGB bytes read as the RGBA floats an 8-bit image converted to floats holds (byte / 255, alpha 1):
// the input rows a band of output rows needs are converted once into a band of floats, and the float
// kernels sum from there, so every output is the one the converted image gives.
class Rgb8AsRgbaRows {
 public:
  Rgb8AsRgbaRows(std::span<const uint8_t> rgb, uint32_t width, uint32_t height)
      : rgb_(rgb), width_(width), height_(height) {}
  // Output rows [y_begin, y_end) follow.
  void prepare(const ResampleTaps* taps, uint32_t y_begin, uint32_t y_end) {
    band_ = InputBand(taps, y_begin, y_end, height_);
    const size_t pixels = size_t{band_.rows()} * width_;
    float* const band = rows_.resize(pixels * 4);
    rgb8_as_rgba_floats(rgb_.data() + size_t{band_.first} * width_ * 3, pixels, band);
  }
  bool pair(const ResampleTaps&, uint32_t, float*, float*) const { return false; }
  void row(const ResampleTaps* taps, uint32_t y, float* dst) const {
    const size_t row_len = size_t{width_} * 4;
    if (taps == nullptr) {
      std::copy_n(rows_.data() + size_t{y - band_.first} * row_len, row_len, dst);
      return;
    }
    const RowTaps t = band_.taps_of(*taps, y);
    weighted_input_rows(rows_.data(), row_len, t.first, t.weights, t.count, dst);
  }

 private:
  std::span<const uint8_t> rgb_;
  uint32_t width_;
  uint32_t height_;
  InputBand band_{nullptr, 0, 0, 0};
  BandRows<float> rows_;
};

// A rectangle of packed RGB bytes inside a larger image: the rows a band of output rows needs are copied
// side by side, and the byte kernels sum from there as from the cut-out rectangle.
class Rgb8RegionRows {
 public:
  Rgb8RegionRows(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
      : image_(image), x_(x), y_(y), width_(width), height_(height) {}
  void prepare(const ResampleTaps* taps, uint32_t y_begin, uint32_t y_end) {
    band_ = InputBand(taps, y_begin, y_end, height_);
    const size_t row_len = size_t{width_} * 3;
    uint8_t* const band = rows_.resize(size_t{band_.rows()} * row_len);
    for (uint32_t r = 0; r < band_.rows(); ++r) {
      const uint8_t* src = image_.pixels.data() + (size_t{y_ + band_.first + r} * image_.width + x_) * 3;
      std::copy_n(src, row_len, band + size_t{r} * row_len);
    }
  }
  bool pair(const ResampleTaps& taps, uint32_t y, float* dst_a, float* dst_b) const {
    return weighted_input_row_pair(rows_.data(), size_t{width_} * 3, band_.taps_of(taps, y), band_.taps_of(taps, y + 1),
                                   dst_a, dst_b);
  }
  void row(const ResampleTaps* taps, uint32_t y, float* dst) const {
    const size_t row_len = size_t{width_} * 3;
    if (taps == nullptr) {
      const uint8_t* src = rows_.data() + size_t{y - band_.first} * row_len;
      for (size_t i = 0; i < row_len; ++i) dst[i] = static_cast<float>(src[i]);
      return;
    }
    const RowTaps t = band_.taps_of(*taps, y);
    weighted_input_rows(rows_.data(), row_len, t.first, t.weights, t.count, dst);
  }

 private:
  const Rgb8Image& image_;
  uint32_t x_;
  uint32_t y_;
  uint32_t width_;
  uint32_t height_;
  InputBand band_{nullptr, 0, 0, 0};
  BandRows<uint8_t> rows_;
};

// Output row pairs a source prepares at a time: a band of converted input rows stays small.
constexpr uint32_t kBandPairs = 8;

// Both passes, output row by output row: the vertical sums of a row are reduced horizontally while they
// are still in cache, and no whole intermediate image is held. `rows` is copied for each stretch of work.
template <class Out, class Rows>
void resample_passes(const Rows& rows, uint32_t w, uint32_t h, uint32_t channels, uint32_t new_w, uint32_t new_h,
                     ResampleFilter filter, const RowTarget<Out>& target) {
  const size_t row_len = size_t{w} * channels;
  const size_t out_row_len = size_t{new_w} * channels;
  std::optional<ResampleTaps> column_taps;
  if (new_h != h) column_taps = compute_resample_taps(h, new_h, filter);
  std::optional<ResampleTaps> row_taps;
  if (new_w != w) row_taps = compute_resample_taps(w, new_w, filter);
  const ResampleTaps* vertical = column_taps ? &*column_taps : nullptr;
  const bool pixel_lanes = channels == 3 || channels == 4;
  // Output rows go in pairs, whatever the split, so neighbouring rows share their input rows' reads.
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, (new_h + 1) / 2), [&](const tbb::blocked_range<uint32_t>& pairs) {
    Rows source = rows;
    // One spare float: the four lanes of the last 3-channel pixel reach one past the row.
    const std::unique_ptr<float[]> columns = std::make_unique_for_overwrite<float[]>(row_len + 1);
    const std::unique_ptr<float[]> next_columns = std::make_unique_for_overwrite<float[]>(row_len + 1);
    columns[row_len] = 0.0f;
    next_columns[row_len] = 0.0f;
    std::unique_ptr<Out[]> handed_row;
    if (target.image == nullptr) handed_row = std::make_unique_for_overwrite<Out[]>(out_row_len);
    const auto finish_row = [&](const float* sums, uint32_t y) {
      Out* dst = target.image != nullptr ? target.image + y * out_row_len : handed_row.get();
      if (!row_taps) {
        std::transform(sums, sums + row_len, dst, [](float v) { return to_sample<Out>(v); });
      } else if (pixel_lanes) {
        pixel_row(sums, channels, *row_taps, new_w, dst);
      } else {
        plain_row(sums, channels, *row_taps, new_w, dst);
      }
      if constexpr (std::is_same_v<Out, float>) {
        if (target.image == nullptr) (*target.take_row)(y, std::span<const float>(dst, out_row_len));
      }
    };
    for (uint32_t pair = pairs.begin(); pair != pairs.end(); ++pair) {
      const uint32_t y = 2 * pair;
      const uint32_t end = std::min(y + 2, new_h);
      if ((pair - pairs.begin()) % kBandPairs == 0) {
        source.prepare(vertical, y, std::min(2 * std::min(pair + kBandPairs, pairs.end()), new_h));
      }
      if (column_taps && end == y + 2 && source.pair(*column_taps, y, columns.get(), next_columns.get())) {
        finish_row(columns.get(), y);
        finish_row(next_columns.get(), y + 1);
        continue;
      }
      for (uint32_t row = y; row != end; ++row) {
        source.row(vertical, row, columns.get());
        finish_row(columns.get(), row);
      }
    }
  });
}

template <class Out, class In>
std::vector<Out> resample_image(std::span<const In> in, uint32_t w, uint32_t h, uint32_t channels, uint32_t new_w,
                                uint32_t new_h, ResampleFilter filter) {
  std::vector<Out> out(size_t{new_w} * new_h * channels);
  resample_passes<Out>(DirectRows<In>(in, size_t{w} * channels), w, h, channels, new_w, new_h, filter,
                       RowTarget<Out>{out.data(), nullptr});
  return out;
}

void check_sample_count(size_t count, uint32_t width, uint32_t height, uint32_t channels) {
  if (size_t{width} * height * channels != count) {
    throw std::invalid_argument(fmt::format("resample: {} samples for {}x{}x{}", count, width, height, channels));
  }
}

// An RGB8 image whose bytes fit its size, and a rectangle inside it.
void check_region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  check_sample_count(image.pixels.size(), image.width, image.height, 3);
  if (x > image.width || width > image.width - x || y > image.height || height > image.height - y) {
    throw std::invalid_argument(fmt::format("resample: region {}x{}+{}+{} outside {}x{}", width, height, x, y,
                                            image.width, image.height));
  }
}

template <class T>
std::vector<T> resample(std::span<const T> samples, uint32_t width, uint32_t height, uint32_t channels,
                        uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  check_sample_count(samples.size(), width, height, channels);
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0 || channels == 0) return {};
  if (new_width == width && new_height == height) return std::vector<T>(samples.begin(), samples.end());
  return resample_image<T, T>(samples, width, height, channels, new_width, new_height, filter);
}

}  // namespace

ResampleTaps compute_resample_taps(uint32_t in_size, uint32_t out_size, ResampleFilter filter) {
  const float ratio = static_cast<float>(in_size) / static_cast<float>(out_size);
  // On reduction the filter is stretched so every input pixel contributes.
  const float filter_scale = std::max(ratio, 1.0f);
  const float support = support_of(filter) * filter_scale;
  ResampleTaps taps;
  taps.first.resize(out_size);
  taps.offset.resize(size_t{out_size} + 1);
  for (uint32_t i = 0; i < out_size; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) * ratio;
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(std::floor(centre - support)));
    const int64_t right = std::min<int64_t>(in_size, static_cast<int64_t>(std::ceil(centre + support)));
    const size_t start = taps.weights.size();
    float sum = 0.0f;
    for (int64_t j = left; j < right; ++j) {
      const float w = kernel(filter, (static_cast<float>(j) + 0.5f - centre) / filter_scale);
      taps.weights.push_back(w);
      sum += w;
    }
    if (sum == 0.0f) {
      // No input under the filter (can only happen at the very edge): take the nearest input.
      const int64_t nearest = std::clamp<int64_t>(static_cast<int64_t>(centre), left, std::max(left, right - 1));
      taps.weights.resize(start);
      for (int64_t j = left; j < right; ++j) taps.weights.push_back(j == nearest ? 1.0f : 0.0f);
      sum = 1.0f;
    }
    for (size_t k = start; k < taps.weights.size(); ++k) taps.weights[k] /= sum;
    taps.first[i] = static_cast<uint32_t>(left);
    taps.offset[i] = static_cast<uint32_t>(start);
  }
  taps.offset[out_size] = static_cast<uint32_t>(taps.weights.size());
  return taps;
}

std::vector<uint8_t> resample_u8(std::span<const uint8_t> samples, uint32_t width, uint32_t height, uint32_t channels,
                                 uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<uint16_t> resample_u16(std::span<const uint16_t> samples, uint32_t width, uint32_t height,
                                   uint32_t channels, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<float> resample_f32(std::span<const float> samples, uint32_t width, uint32_t height, uint32_t channels,
                                uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<float> resample_u8_to_f32(std::span<const uint8_t> samples, uint32_t width, uint32_t height,
                                      uint32_t channels, uint32_t new_width, uint32_t new_height,
                                      ResampleFilter filter) {
  check_sample_count(samples.size(), width, height, channels);
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0 || channels == 0) return {};
  return resample_image<float, uint8_t>(samples, width, height, channels, new_width, new_height, filter);
}

void resample_u8_to_f32_rows(std::span<const uint8_t> samples, uint32_t width, uint32_t height, uint32_t channels,
                             uint32_t new_width, uint32_t new_height, ResampleFilter filter,
                             const ResampledRowTaker& take_row) {
  check_sample_count(samples.size(), width, height, channels);
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0 || channels == 0) return;
  resample_passes<float>(DirectRows<uint8_t>(samples, size_t{width} * channels), width, height, channels, new_width,
                         new_height, filter, RowTarget<float>{nullptr, &take_row});
}

void resample_rgb8_region_to_f32_rows(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width,
                                      uint32_t height, uint32_t new_width, uint32_t new_height, ResampleFilter filter,
                                      const ResampledRowTaker& take_row) {
  check_region(image, x, y, width, height);
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0) return;
  resample_passes<float>(Rgb8RegionRows(image, x, y, width, height), width, height, 3, new_width, new_height, filter,
                         RowTarget<float>{nullptr, &take_row});
}

void resample_rgb8_as_rgba_f32_rows(const Rgb8Image& image, uint32_t new_width, uint32_t new_height,
                                    ResampleFilter filter, const ResampledRowTaker& take_row) {
  check_sample_count(image.pixels.size(), image.width, image.height, 3);
  if (new_width == 0 || new_height == 0 || image.width == 0 || image.height == 0) return;
  resample_passes<float>(Rgb8AsRgbaRows(image.pixels, image.width, image.height), image.width, image.height, 4,
                         new_width, new_height, filter, RowTarget<float>{nullptr, &take_row});
}

DecodedImage resize_image(const DecodedImage& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  DecodedImage out{new_width, new_height, image.layout, {}};
  std::visit([&](const auto& samples) {
    using T = typename std::decay_t<decltype(samples)>::value_type;
    out.pixels = resample(std::span<const T>(samples), image.width, image.height, image.channels(), new_width,
                          new_height, filter);
  }, image.pixels);
  return out;
}

Rgb8Image resize_rgb8_region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                             uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  check_region(image, x, y, width, height);
  Rgb8Image out{new_width, new_height, {}};
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0) return out;
  out.pixels.resize(size_t{new_width} * new_height * 3);
  resample_passes<uint8_t>(Rgb8RegionRows(image, x, y, width, height), width, height, 3, new_width, new_height, filter,
                           RowTarget<uint8_t>{out.pixels.data(), nullptr});
  return out;
}

Rgb8Image resize_rgb8(const Rgb8Image& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return Rgb8Image{new_width, new_height,
                   resample_u8(image.pixels, image.width, image.height, 3, new_width, new_height, filter)};
}

}  // namespace engine
