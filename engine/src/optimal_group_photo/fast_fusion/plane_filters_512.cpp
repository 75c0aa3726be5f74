#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>

namespace engine {
namespace {

enum class FilterAxis { along_rows, along_columns };

int clamp_face_index(int i) { return i < 0 ? 0 : (i >= kFaceSpaceSide ? kFaceSpaceSide - 1 : i); }

using FilterRow = std::array<float, kFaceSpaceSide>;

// Folds tap k of every pixel of row y into acc: in(x + k, y) with x + k clamped to the row.
template <class Step>
void fold_row_tap(FilterRow& acc, const float* row, int k, Step step) {
  const int lo = std::min(kFaceSpaceSide, std::max(0, -k)), hi = std::min(kFaceSpaceSide, kFaceSpaceSide - k);
  for (int x = 0; x < lo; ++x) acc[size_t(x)] = step(acc[size_t(x)], row[0]);
  for (int x = lo; x < hi; ++x) acc[size_t(x)] = step(acc[size_t(x)], row[x + k]);
  for (int x = std::max(hi, lo); x < kFaceSpaceSide; ++x) acc[size_t(x)] = step(acc[size_t(x)], row[kFaceSpaceSide - 1]);
}

// Folds tap k of every pixel of row y into acc: in(x, y + k) with y + k clamped to the grid.
template <class Step>
void fold_column_tap(FilterRow& acc, const float* row, Step step) {
  for (size_t x = 0; x < size_t(kFaceSpaceSide); ++x) acc[x] = step(acc[x], row[x]);
}

// One pass: out(x, y) = finish(fold of step over the 2r + 1 taps from `start`, in tap order −r … r). A whole
// row of accumulators advances one tap at a time, so the inner loops run over contiguous memory.
template <class Step, class Finish>
MaskPlane512 filter_pass_512(std::span<const float> in, int radius, FilterAxis axis, float start, Step step,
                             Finish finish) {
  MaskPlane512 out(kFaceSpacePixels);
  tbb::parallel_for(tbb::blocked_range<int>(0, kFaceSpaceSide), [&](const tbb::blocked_range<int>& rows) {
    FilterRow acc;
    for (int y = rows.begin(); y != rows.end(); ++y) {
      acc.fill(start);
      for (int k = -radius; k <= radius; ++k) {
        if (axis == FilterAxis::along_rows) {
          fold_row_tap(acc, in.data() + size_t(y) * kFaceSpaceSide, k, step);
        } else {
          fold_column_tap(acc, in.data() + size_t(clamp_face_index(y + k)) * kFaceSpaceSide, step);
        }
      }
      float* line = out.data() + size_t(y) * kFaceSpaceSide;
      for (size_t x = 0; x < size_t(kFaceSpaceSide); ++x) line[x] = finish(acc[x]);
    }
  });
  return out;
}

template <class Step, class Finish>
MaskPlane512 square_filter_512(std::span<const float> in, int radius, float start, Step step, Finish finish) {
  const MaskPlane512 rows = filter_pass_512(in, radius, FilterAxis::along_rows, start, step, finish);
  return filter_pass_512(rows, radius, FilterAxis::along_columns, start, step, finish);
}

float keep_value(float v) { return v; }

}  // namespace

MaskPlane512 dilate_plane_512(std::span<const float> plane, int radius) {
  return square_filter_512(plane, radius, 0.0f, [](float acc, float v) { return v > acc ? v : acc; }, keep_value);
}

MaskPlane512 erode_plane_512(std::span<const float> plane, int radius) {
  return square_filter_512(plane, radius, 1.0f, [](float acc, float v) { return v < acc ? v : acc; }, keep_value);
}

MaskPlane512 box_blur_plane_512(std::span<const float> plane, int radius) {
  const float taps = static_cast<float>(2 * radius + 1);
  return square_filter_512(plane, radius, 0.0f, [](float acc, float v) { return acc + v; },
                           [taps](float sum) { return sum / taps; });
}

}  // namespace engine
