#include "portrait_retouching/orchestration/flow_warp_row.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "portrait_retouching/orchestration/rgb8_bilinear.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// Columns begin … end − 1 of row y, written from out[3 · begin]. Chunks of positions first, then the corner
// sums over the chunk: the second loop has no gathers left and vectorises; every value is formed exactly as
// in one pixel-by-pixel pass.
void warp_columns_plain(const Rgb8Image& source, const float* row_flow, uint32_t y, uint32_t begin, uint32_t end,
                   uint8_t* out) {
  const float last_x = static_cast<float>(source.width - 1);
  const float last_y = static_cast<float>(source.height - 1);
  const auto fy_row = static_cast<float>(y);
  constexpr uint32_t kChunk = 64;
  std::array<float, kChunk> fx, fy;
  std::array<std::array<float, kChunk>, 12> taps;
  for (uint32_t first = begin; first < end; first += kChunk) {
    const uint32_t n = std::min(kChunk, end - first);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x = first + i;
      const float sx = std::min(std::max(0.0f, static_cast<float>(x) + row_flow[2 * x]), last_x);
      const float sy = std::min(std::max(0.0f, fy_row + row_flow[2 * x + 1]), last_y);
      const Rgb8BilinearTaps t = rgb8_bilinear_taps(source, sx, sy);
      fx[i] = t.fx;
      fy[i] = t.fy;
      for (int c = 0; c < 3; ++c) {
        taps[c][i] = static_cast<float>(t.p00[c]);
        taps[3 + c][i] = static_cast<float>(t.p10[c]);
        taps[6 + c][i] = static_cast<float>(t.p01[c]);
        taps[9 + c][i] = static_cast<float>(t.p11[c]);
      }
    }
    for (int c = 0; c < 3; ++c) {
      std::array<float, kChunk> v;
      for (uint32_t i = 0; i < n; ++i)
        v[i] = ((taps[c][i] * (1.0f - fx[i]) * (1.0f - fy[i]) + taps[3 + c][i] * fx[i] * (1.0f - fy[i])) +
                taps[6 + c][i] * (1.0f - fx[i]) * fy[i]) +
               taps[9 + c][i] * fx[i] * fy[i];
      for (uint32_t i = 0; i < n; ++i) out[std::size_t{first + i} * 3 + static_cast<std::size_t>(c)] = warp_to_byte(v[i]);
    }
  }
}

#if defined(__x86_64__)

// The vector loop reads each source row pair as one 8-byte load at the left corner, which holds the left and
// the right corner pixel. Where the right corner is clamped onto the left one (x0 = W − 1), sx is W − 1
// exactly, so fx = 0 and the right corner's weight is zero whatever those bytes hold; the bytes after the
// last pixel of a row are the next row's, and the loop leaves loads that would pass the buffer's end to the
// plain loop. Lanes run in the pixel order 0 1 4 5 2 3 6 7 that de-interleaving the flow gives.
struct WarpAvx2Constants {
  __m256 zero;
  __m256 one;
  __m256 byte_max;
  __m256 last_x;
  __m256 last_y;
  __m256i lane_columns;
  __m256i low_byte;
  __m256i last_row;
  __m256i row_bytes;
  __m256i last_load;
};

__attribute__((target("avx2"))) inline __m256 warp_channel(__m256i packed, int shift, __m256i low_byte) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(packed, shift), low_byte));
}

// Eight 8-byte loads at the byte offsets, handed back as the low and the high four bytes of each load in
// lane order.
struct WarpCornerPairs {
  __m256i low;
  __m256i high;
};

__attribute__((target("avx2"))) inline WarpCornerPairs gather_warp_corner_pairs(const uint8_t* pixels, __m256i offsets) {
  // The first gather takes lanes 0 1 4 5, the second 2 3 6 7; the dword shuffles below interleave their
  // results back into lane order.
  const __m256i split = _mm256_permute4x64_epi64(offsets, 0xD8);
  const auto* base = reinterpret_cast<const long long*>(pixels);
  const __m256 first = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(split), 1));
  const __m256 second = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(split, 1), 1));
  return {_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88)),
          _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xDD))};
}

// ((s00·(1 − fx)·(1 − fy) + s10·fx·(1 − fy)) + s01·(1 − fx)·fy) + s11·fx·fy, clamped and truncated.
__attribute__((target("avx2"))) inline __m256i warp_corner_sum(__m256 s00, __m256 s10, __m256 s01, __m256 s11, __m256 fx,
                                                          __m256 fy, __m256 gx, __m256 gy, const WarpAvx2Constants& k) {
  const __m256 top = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(s00, gx), gy), _mm256_mul_ps(_mm256_mul_ps(s10, fx), gy));
  const __m256 left = _mm256_add_ps(top, _mm256_mul_ps(_mm256_mul_ps(s01, gx), fy));
  const __m256 v = _mm256_add_ps(left, _mm256_mul_ps(_mm256_mul_ps(s11, fx), fy));
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, k.zero), k.byte_max));
}

// Eight pixels from column x on; false, with nothing written, when a load would pass the end of the source.
__attribute__((target("avx2"))) inline bool warp_eight_columns(const Rgb8Image& source, const float* row_flow, __m256 row_y,
                                                          uint32_t x, uint8_t* out, const WarpAvx2Constants& k) {
  const __m256 a = _mm256_loadu_ps(row_flow + 2 * std::size_t{x});
  const __m256 b = _mm256_loadu_ps(row_flow + 2 * std::size_t{x} + 8);
  const __m256 columns = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(x)), k.lane_columns));
  // max(v, 0) takes 0 for a NaN, as the plain loop's max(0, v) does.
  const __m256 sx = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(columns, _mm256_shuffle_ps(a, b, 0x88)), k.zero), k.last_x);
  const __m256 sy = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(row_y, _mm256_shuffle_ps(a, b, 0xDD)), k.zero), k.last_y);
  const __m256i x0 = _mm256_cvttps_epi32(sx);
  const __m256i y0 = _mm256_cvttps_epi32(sy);
  const __m256i y1 = _mm256_min_epi32(_mm256_add_epi32(y0, _mm256_set1_epi32(1)), k.last_row);
  const __m256i column_bytes = _mm256_add_epi32(x0, _mm256_add_epi32(x0, x0));
  const __m256i upper = _mm256_add_epi32(_mm256_mullo_epi32(y0, k.row_bytes), column_bytes);
  const __m256i lower = _mm256_add_epi32(_mm256_mullo_epi32(y1, k.row_bytes), column_bytes);
  if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(lower, k.last_load)) != 0) return false;
  const __m256 fx = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(x0));
  const __m256 fy = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(y0));
  const __m256 gx = _mm256_sub_ps(k.one, fx);
  const __m256 gy = _mm256_sub_ps(k.one, fy);
  const WarpCornerPairs top = gather_warp_corner_pairs(source.pixels.data(), upper);
  const WarpCornerPairs bottom = gather_warp_corner_pairs(source.pixels.data(), lower);
  // Bytes of a pair: r0 g0 b0 r1 | g1 b1 · ·.
  const __m256i red = warp_corner_sum(warp_channel(top.low, 0, k.low_byte), warp_channel(top.low, 24, k.low_byte),
                                 warp_channel(bottom.low, 0, k.low_byte), warp_channel(bottom.low, 24, k.low_byte), fx, fy, gx, gy, k);
  const __m256i green = warp_corner_sum(warp_channel(top.low, 8, k.low_byte), warp_channel(top.high, 0, k.low_byte),
                                   warp_channel(bottom.low, 8, k.low_byte), warp_channel(bottom.high, 0, k.low_byte), fx, fy, gx, gy, k);
  const __m256i blue = warp_corner_sum(warp_channel(top.low, 16, k.low_byte), warp_channel(top.high, 8, k.low_byte),
                                  warp_channel(bottom.low, 16, k.low_byte), warp_channel(bottom.high, 8, k.low_byte), fx, fy, gx, gy, k);
  const __m256i rgb = _mm256_or_si256(red, _mm256_or_si256(_mm256_slli_epi32(green, 8), _mm256_slli_epi32(blue, 16)));
  // Back to pixel order, then each half's four pixels packed into 12 bytes.
  const __m256i ordered = _mm256_permute4x64_epi64(rgb, 0xD8);
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_shuffle_epi8(ordered, pack);
  uint8_t* o = out + std::size_t{x} * 3;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));  // its last 4 bytes are rewritten next
  const __m128i second = _mm256_extracti128_si256(packed, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), second);
  const int tail = _mm_extract_epi32(second, 2);
  std::memcpy(o + 20, &tail, 4);
  return true;
}

__attribute__((target("avx2"))) void warp_row_avx2(const Rgb8Image& source, const float* row_flow, uint32_t y, uint8_t* out) {
  const WarpAvx2Constants k{_mm256_setzero_ps(),
                        _mm256_set1_ps(1.0f),
                        _mm256_set1_ps(255.0f),
                        _mm256_set1_ps(static_cast<float>(source.width - 1)),
                        _mm256_set1_ps(static_cast<float>(source.height - 1)),
                        _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7),
                        _mm256_set1_epi32(0xFF),
                        _mm256_set1_epi32(static_cast<int>(source.height - 1)),
                        _mm256_set1_epi32(static_cast<int>(source.width * 3)),
                        _mm256_set1_epi32(static_cast<int>(source.pixels.size() - 8))};
  const __m256 row_y = _mm256_set1_ps(static_cast<float>(y));
  uint32_t x = 0;
  for (; x + 8 <= source.width; x += 8)
    if (!warp_eight_columns(source, row_flow, row_y, x, out, k)) warp_columns_plain(source, row_flow, y, x, x + 8, out);
  warp_columns_plain(source, row_flow, y, x, source.width, out);
}

// The vector loop's offsets are signed 32-bit and its loads need 8 bytes of source.
bool warp_fits_avx2(const Rgb8Image& source) {
  return source.pixels.size() >= 8 && source.pixels.size() <= std::size_t{std::numeric_limits<int32_t>::max()};
}

#endif

}  // namespace

bool flow_warp_kernel_available(FlowWarpKernel kernel) {
  switch (kernel) {
    case FlowWarpKernel::plain: return true;
    case FlowWarpKernel::avx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

void flow_warp_row_by(FlowWarpKernel kernel, const Rgb8Image& source, const DenseFlow& flow, uint32_t y,
                      std::span<uint8_t> out) {
  const float* row_flow = flow.values.data() + std::size_t{y} * source.width * 2;
#if defined(__x86_64__)
  if (kernel == FlowWarpKernel::avx2 && warp_fits_avx2(source)) return warp_row_avx2(source, row_flow, y, out.data());
#else
  (void)kernel;
#endif
  warp_columns_plain(source, row_flow, y, 0, source.width, out.data());
}

void flow_warp_row(const Rgb8Image& source, const DenseFlow& flow, uint32_t y, std::span<uint8_t> out) {
  static const FlowWarpKernel fastest =
      flow_warp_kernel_available(FlowWarpKernel::avx2) ? FlowWarpKernel::avx2 : FlowWarpKernel::plain;
  flow_warp_row_by(fastest, source, flow, y, out);
}

}  // namespace engine
