/*
 * Produces one output row by stepping through its columns, mapping each back into the source and
 * blending the four pixels around that point. affine_warp_row picks the kernel once per process
 * and passes it to affine_warp_row_by, where the AVX2 loop takes whole groups of eight columns and
 * the plain loop finishes the rest. A row can therefore mix both kernels, so they must agree to
 * the byte; a change to the arithmetic of one has to be made in the other.
 */
#include "face/alignment/affine_warp_row.h"

#include <algorithm>
#include <cmath>

#include "image/rgb8_avx2.h"
#include "image/vector_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// A blend of two byte samples, clamped to the byte range and truncated.
float blend(float a, float b, float t) { return std::trunc(std::min(std::max(a * (1.0f - t) + b * t, 0.0f), 255.0f)); }

// Columns begin … end − 1 of row y, written from out[3 · begin].
void warp_columns_plain(const Rgb8Image& image, const std::array<float, 6>& k, uint32_t y,
                        std::array<uint8_t, 3> fill, uint32_t begin, uint32_t end, uint8_t* out) {
  const float src_w = static_cast<float>(image.width);
  const float src_h = static_cast<float>(image.height);
  const size_t stride = size_t{image.width} * 3;
  const float fy = static_cast<float>(y);
  uint8_t* dst = out + size_t{begin} * 3;
  for (uint32_t x = begin; x < end; ++x, dst += 3) {
    const float fx = static_cast<float>(x);
    // The sums run from left to right and the vector loop keeps that order, since regrouping could
    // change the float rounding and so the bytes.
    const float u = k[0] * fx + k[1] * fy + k[2];
    const float v = k[3] * fx + k[4] * fy + k[5];
    const float left = std::floor(u);
    const float top = std::floor(v);
    // The last column and row only serve as the right or lower neighbour.
    if (!(left >= 0.0f) || left + 1.0f >= src_w || !(top >= 0.0f) || top + 1.0f >= src_h) {
      // In a source 4 wide, u = 2.9 blends columns 2 and 3, while u = 3.0 already takes the fill
      // because column 4 does not exist. The negated comparisons send NaN positions here too,
      // before any cast to an index.
      std::copy(fill.begin(), fill.end(), dst);
      continue;
    }
    const float tx = u - left;
    const float ty = v - top;
    const uint8_t* upper = image.pixels.data() + static_cast<size_t>(top) * stride + static_cast<size_t>(left) * 3;
    const uint8_t* lower = upper + stride;
    for (size_t c = 0; c < 3; ++c) {
      // Truncating after each blend is part of the result. With both weights 0.5, upper samples 10
      // and 13 give 11, lower ones 20 and 21 give 20, and the final blend of 15.5 gives 15;
      // without the inner truncation it would be 16.
      const float row_upper = blend(upper[c], upper[c + 3], tx);
      const float row_lower = blend(lower[c], lower[c + 3], tx);
      dst[c] = static_cast<uint8_t>(blend(row_upper, row_lower, ty));
    }
  }
}

#if defined(__x86_64__)
constexpr uint32_t kLanes = 8;

// The target attribute lets this one function use AVX2 while the rest of the file is built for the
// baseline processor, so it may run only after the processor check.
__attribute__((target("avx2"))) inline __m256 blend8(__m256 a, __m256 b, __m256 t) {
  const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(a, _mm256_sub_ps(_mm256_set1_ps(1.0f), t)), _mm256_mul_ps(b, t));
  const __m256 clamped = _mm256_min_ps(_mm256_max_ps(mixed, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_round_ps(clamped, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Eight pixels at a time, as the plain loop forms them (no fused multiply-add: every product and sum is
// rounded on its own). Returns the columns done.
__attribute__((target("avx2"))) uint32_t warp_columns_avx2(const Rgb8Image& image, const std::array<float, 6>& k,
                                                            uint32_t y, std::array<uint8_t, 3> fill,
                                                            uint32_t width, uint8_t* out) {
  const __m256 src_w = _mm256_set1_ps(static_cast<float>(image.width));
  const __m256 src_h = _mm256_set1_ps(static_cast<float>(image.height));
  const __m256 one = _mm256_set1_ps(1.0f);
  // Byte offsets are computed in 32-bit lanes, so the caller must first check the source with
  // fits_gather_offsets.
  const int stride = static_cast<int>(image.width * 3);
  const float fy = static_cast<float>(y);
  // The row's part of the mapping is the same for all columns; computing it once gives the same
  // rounded product as the plain loop.
  const __m256 u_row = _mm256_set1_ps(k[1] * fy);
  const __m256 v_row = _mm256_set1_ps(k[4] * fy);
  const __m256i lane_steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  uint32_t x = 0;
  // Only full groups are taken: a row of 100 pixels returns 96 and leaves 4 to the plain loop.
  for (; x + kLanes <= width; x += kLanes) {
    const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(x)), lane_steps));
    const __m256 u = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(k[0]), fx), u_row), _mm256_set1_ps(k[2]));
    const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(k[3]), fx), v_row), _mm256_set1_ps(k[5]));
    const __m256 left = _mm256_floor_ps(u);
    const __m256 top = _mm256_floor_ps(v);
    // The ordered comparisons are false for NaN, so such lanes count as outside, as in the plain
    // loop. Each lane is all ones or all zeros, which lets it serve as a mask for the offsets.
    const __m256 inside = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(left, _mm256_setzero_ps(), _CMP_GE_OQ),
                      _mm256_cmp_ps(_mm256_add_ps(left, one), src_w, _CMP_LT_OQ)),
        _mm256_and_ps(_mm256_cmp_ps(top, _mm256_setzero_ps(), _CMP_GE_OQ),
                      _mm256_cmp_ps(_mm256_add_ps(top, one), src_h, _CMP_LT_OQ)));
    const int inside_bits = _mm256_movemask_ps(inside);
    uint8_t* dst = out + size_t{x} * 3;
    // With all eight lanes outside there is nothing to read, so the gather is skipped.
    if (inside_bits == 0) {
      for (uint32_t i = 0; i < kLanes; ++i) std::copy(fill.begin(), fill.end(), dst + 3 * i);
      continue;
    }
    // Outside lanes read the first pixel and are replaced by the fill below.
    const __m256i offset = _mm256_and_si256(
        _mm256_castps_si256(inside),
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(top), _mm256_set1_epi32(stride)),
                         _mm256_mullo_epi32(_mm256_cvttps_epi32(left), _mm256_set1_epi32(3))));
    const Rgb8Neighbours n = gather_rgb8_neighbours(image, offset);
    const __m256 tx = _mm256_sub_ps(u, left);
    const __m256 ty = _mm256_sub_ps(v, top);
    alignas(32) int channels[3][kLanes];
    for (int c = 0; c < 3; ++c) {
      const __m256 row_upper = blend8(rgb8_channel(n.upper_left, c), rgb8_channel(n.upper_right, c), tx);
      const __m256 row_lower = blend8(rgb8_channel(n.lower_left, c), rgb8_channel(n.lower_right, c), tx);
      // The blend has already truncated to a whole number from 0 to 255, so the conversion loses
      // nothing.
      _mm256_store_si256(reinterpret_cast<__m256i*>(channels[c]), _mm256_cvttps_epi32(blend8(row_upper, row_lower, ty)));
    }
    for (uint32_t i = 0; i < kLanes; ++i) {
      // Bit i of the mask belongs to lane i, which is column x + i.
      const bool in = (inside_bits >> i) & 1;
      for (int c = 0; c < 3; ++c) dst[3 * i + c] = in ? static_cast<uint8_t>(channels[c][i]) : fill[c];
    }
  }
  return x;
}
#endif

}  // namespace

bool affine_warp_kernel_available(AffineWarpKernel kernel) {
  return kernel == AffineWarpKernel::plain || cpu_runs_avx2();
}

void affine_warp_row_by(AffineWarpKernel kernel, const Rgb8Image& source, const std::array<float, 6>& inverse,
                        uint32_t y, std::array<uint8_t, 3> fill, std::span<uint8_t> out) {
  const auto width = static_cast<uint32_t>(out.size() / 3);
  uint32_t done = 0;
#if defined(__x86_64__)
  // A source too large for the gather offsets leaves done at 0, and the plain loop then covers the
  // whole row, as it does in builds for other processors.
  if (kernel == AffineWarpKernel::avx2 && fits_gather_offsets(source)) {
    done = warp_columns_avx2(source, inverse, y, fill, width, out.data());
  }
#endif
  warp_columns_plain(source, inverse, y, fill, done, width, out.data());
}

void affine_warp_row(const Rgb8Image& source, const std::array<float, 6>& inverse, uint32_t y,
                     std::array<uint8_t, 3> fill, std::span<uint8_t> out) {
  // The check runs on the first call only; initialization of a local static is thread-safe, which
  // matters because rows are warped in parallel.
  static const bool avx2 = affine_warp_kernel_available(AffineWarpKernel::avx2);
  affine_warp_row_by(avx2 ? AffineWarpKernel::avx2 : AffineWarpKernel::plain, source, inverse, y, fill, out);
}

}  // namespace engine
