#include "optimal_group_photo/fast_fusion/triangle_row_fill.h"

#include <cstring>
#include <stdexcept>

#include "image/rgb8_avx2.h"
#include "image/vector_kernels.h"
#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

constexpr double kInsideTolerance = -1e-6;

void fill_columns_plain(const Rgb8Image& source, const TriangleRowCoordinates& at, int64_t first, int64_t last,
                        std::span<uint8_t> row) {
  const double max_x = double(source.width) - 1.001, max_y = double(source.height) - 1.001;
  for (int64_t x = first; x <= last; ++x) {
    const double px = double(x) + 0.5;
    const double l0 = at.l0_step * px + at.l0_at_row;
    const double l1 = at.l1_step * px + at.l1_at_row;
    if (l0 < kInsideTolerance || l1 < kInsideTolerance || 1 - l0 - l1 < kInsideTolerance) continue;
    const double sx = at.sx_step * px + at.sx_at_row;
    const double sy = at.sy_step * px + at.sy_at_row;
    if (!(sx >= 0) || !(sy >= 0) || sx > max_x || sy > max_y) continue;
    write_bilinear_rgb8(source, float(sx), float(sy), row.data() + size_t(x) * 3);
  }
}

#if defined(__x86_64__)
constexpr int64_t kLanes = 8;

// Up to this side, w − 1.001 in single precision stays below w − 1, so a sample's right and lower neighbours
// are always the next column and row and never need the scalar sampler's clamp.
constexpr uint32_t kVectorSourceSideLimit = 16384;

// The four lanes' coordinate step · px + at_row, rounded as the plain loop rounds it.
__attribute__((target("avx2"))) inline __m256d along_row(__m256d px, double step, double at_row) {
  return _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(step), px), _mm256_set1_pd(at_row));
}

// Bit i set where lane i of the four columns lies inside the triangle, as the plain loop tests it.
__attribute__((target("avx2"))) inline int inside_bits(const TriangleRowCoordinates& at, __m256d px) {
  const __m256d tolerance = _mm256_set1_pd(kInsideTolerance);
  const __m256d l0 = along_row(px, at.l0_step, at.l0_at_row);
  const __m256d l1 = along_row(px, at.l1_step, at.l1_at_row);
  const __m256d l2 = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), l0), l1);
  const __m256d outside = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(l0, tolerance, _CMP_LT_OQ),
                                                    _mm256_cmp_pd(l1, tolerance, _CMP_LT_OQ)),
                                       _mm256_cmp_pd(l2, tolerance, _CMP_LT_OQ));
  return _mm256_movemask_pd(outside) ^ 0xF;
}

// The source positions of four columns in single precision, and bit i set where lane i's lies inside the
// source in double precision, as the plain loop tests it.
struct FourPositions {
  int in_source_bits;
  __m128 sx, sy;
};

__attribute__((target("avx2"))) inline FourPositions four_positions(const TriangleRowCoordinates& at, __m256d px,
                                                                    __m256d max_x, __m256d max_y) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d sx = along_row(px, at.sx_step, at.sx_at_row);
  const __m256d sy = along_row(px, at.sy_step, at.sy_at_row);
  const __m256d in_source =
      _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(sx, zero, _CMP_GE_OQ), _mm256_cmp_pd(sy, zero, _CMP_GE_OQ)),
                    _mm256_and_pd(_mm256_cmp_pd(sx, max_x, _CMP_NGT_UQ), _mm256_cmp_pd(sy, max_y, _CMP_NGT_UQ)));
  return {_mm256_movemask_pd(in_source), _mm256_cvtpd_ps(sx), _mm256_cvtpd_ps(sy)};
}

// write_bilinear_rgb8's weighted sum and rounding, in its order, on eight lanes.
__attribute__((target("avx2"))) inline __m256i bilinear_channel(__m256 p00, __m256 p10, __m256 p01, __m256 p11,
                                                                 __m256 u, __m256 v) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 not_u = _mm256_sub_ps(one, u), not_v = _mm256_sub_ps(one, v);
  const __m256 value = _mm256_add_ps(
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(p00, not_u), not_v),
                                  _mm256_mul_ps(_mm256_mul_ps(p10, u), not_v)),
                    _mm256_mul_ps(_mm256_mul_ps(p01, not_u), v)),
      _mm256_mul_ps(_mm256_mul_ps(p11, u), v));
  const __m256i whole = _mm256_cvttps_epi32(value);
  const __m256 fraction = _mm256_sub_ps(value, _mm256_cvtepi32_ps(whole));
  const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(fraction, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
  return _mm256_min_epi32(_mm256_sub_epi32(whole, up), _mm256_set1_epi32(255));
}

// Eight pixels held as 0x00BBGGRR in the lanes, those of `written` (bits, and all ones in `chosen`) stored as
// three bytes each from `out`; `room` says whether the row holds four bytes past the eight pixels.
__attribute__((target("avx2"))) inline void store_pixels(__m256i pixels, int written, __m256i chosen, bool room,
                                                         uint8_t* out) {
  if (written == 0xFF) {
    store_rgb8_lanes(pixels, out);
  } else if (room) {
    blend_rgb8_lanes(pixels, chosen, out);
  } else {
    alignas(32) uint32_t lanes[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), pixels);
    for (int i = 0; i < kLanes; ++i) {
      if ((written >> i) & 1) std::memcpy(out + 3 * i, &lanes[i], 3);
    }
  }
}

// Eight columns a step; lanes past `last` or failing a test read the first pixel and are not written.
__attribute__((target("avx2"))) void fill_columns_avx2(const Rgb8Image& source, const TriangleRowCoordinates& at,
                                                       int64_t first, int64_t last, std::span<uint8_t> row) {
  const __m256d max_x = _mm256_set1_pd(double(source.width) - 1.001);
  const __m256d max_y = _mm256_set1_pd(double(source.height) - 1.001);
  const __m256 max_xf = _mm256_set1_ps(float(source.width) - 1.001f);
  const __m256 max_yf = _mm256_set1_ps(float(source.height) - 1.001f);
  const int stride = static_cast<int>(source.width * 3);
  const __m256d low_offsets = _mm256_setr_pd(0.5, 1.5, 2.5, 3.5);
  const __m256d high_offsets = _mm256_setr_pd(4.5, 5.5, 6.5, 7.5);
  const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (int64_t x = first; x <= last; x += kLanes) {
    const __m256d column = _mm256_set1_pd(double(x));
    const __m256d low_px = _mm256_add_pd(column, low_offsets), high_px = _mm256_add_pd(column, high_offsets);
    const int in_run = last - x + 1 >= kLanes ? 0xFF : (1 << (last - x + 1)) - 1;
    const int inside = (inside_bits(at, low_px) | inside_bits(at, high_px) << 4) & in_run;
    if (inside == 0) continue;
    const FourPositions low = four_positions(at, low_px, max_x, max_y);
    const FourPositions high = four_positions(at, high_px, max_x, max_y);
    const __m256 sx = _mm256_set_m128(high.sx, low.sx), sy = _mm256_set_m128(high.sy, low.sy);
    // The sampler's own test, on the positions rounded to single precision.
    const __m256 in_source_f =
        _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(sx, _mm256_setzero_ps(), _CMP_GE_OQ),
                                    _mm256_cmp_ps(sy, _mm256_setzero_ps(), _CMP_GE_OQ)),
                      _mm256_and_ps(_mm256_cmp_ps(sx, max_xf, _CMP_NGT_UQ), _mm256_cmp_ps(sy, max_yf, _CMP_NGT_UQ)));
    const int written =
        inside & (low.in_source_bits | high.in_source_bits << 4) & _mm256_movemask_ps(in_source_f);
    if (written == 0) continue;
    const __m256i lanes = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(written), lane_bits), lane_bits);
    const __m256i left = _mm256_cvttps_epi32(sx), top = _mm256_cvttps_epi32(sy);
    const __m256i offset = _mm256_and_si256(
        lanes, _mm256_add_epi32(_mm256_mullo_epi32(top, _mm256_set1_epi32(stride)),
                                _mm256_mullo_epi32(left, _mm256_set1_epi32(3))));
    const Rgb8Neighbours n = gather_rgb8_neighbours(source, offset);
    const __m256 u = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(left)), v = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(top));
    __m256i pixels = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      const __m256i channel = bilinear_channel(rgb8_channel(n.upper_left, c), rgb8_channel(n.upper_right, c),
                                               rgb8_channel(n.lower_left, c), rgb8_channel(n.lower_right, c), u, v);
      pixels = _mm256_or_si256(pixels, _mm256_slli_epi32(channel, 8 * c));
    }
    const size_t offset_in_row = size_t(x) * 3;
    store_pixels(pixels, written, lanes, offset_in_row + 3 * kLanes + 4 <= row.size(), row.data() + offset_in_row);
  }
}

bool vector_kernel_fits(const Rgb8Image& source) {
  return fits_gather_offsets(source) && source.width <= kVectorSourceSideLimit &&
         source.height <= kVectorSourceSideLimit;
}
#endif

}  // namespace

bool triangle_fill_kernel_available(TriangleFillKernel kernel) {
  return kernel == TriangleFillKernel::plain || cpu_runs_avx2();
}

void fill_triangle_row_by(TriangleFillKernel kernel, const Rgb8Image& source, const TriangleRowCoordinates& at,
                          int64_t first, int64_t last, std::span<uint8_t> row) {
  if (source.width == 0 || source.height == 0 || first > last) return;
  if (first < 0 || size_t(last) >= row.size() / 3) throw std::logic_error("triangle run outside its row");
#if defined(__x86_64__)
  if (kernel == TriangleFillKernel::avx2 && vector_kernel_fits(source)) {
    fill_columns_avx2(source, at, first, last, row);
    return;
  }
#endif
  fill_columns_plain(source, at, first, last, row);
}

void fill_triangle_row(const Rgb8Image& source, const TriangleRowCoordinates& at, int64_t first, int64_t last,
                       std::span<uint8_t> row) {
  static const bool avx2 = triangle_fill_kernel_available(TriangleFillKernel::avx2);
  fill_triangle_row_by(avx2 ? TriangleFillKernel::avx2 : TriangleFillKernel::plain, source, at, first, last, row);
}

}  // namespace engine
