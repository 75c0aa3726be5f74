#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace engine {
namespace {

enum class FilterAxis { along_rows, along_columns };

int clamp_face_index(int i) { return i < 0 ? 0 : (i >= kFaceSpaceSide ? kFaceSpaceSide - 1 : i); }

// One pass: out(x, y) = finish(fold of step over the 2r + 1 taps from `start`).
template <class Step, class Finish>
MaskPlane512 filter_pass_512(std::span<const float> in, int radius, FilterAxis axis, float start, Step step,
                             Finish finish) {
  MaskPlane512 out(kFaceSpacePixels);
  tbb::parallel_for(tbb::blocked_range<int>(0, kFaceSpaceSide), [&](const tbb::blocked_range<int>& rows) {
    for (int y = rows.begin(); y != rows.end(); ++y) {
      for (int x = 0; x < kFaceSpaceSide; ++x) {
        float acc = start;
        for (int k = -radius; k <= radius; ++k) {
          const size_t at = axis == FilterAxis::along_rows
                                ? size_t(y) * kFaceSpaceSide + size_t(clamp_face_index(x + k))
                                : size_t(clamp_face_index(y + k)) * kFaceSpaceSide + size_t(x);
          acc = step(acc, in[at]);
        }
        out[size_t(y) * kFaceSpaceSide + size_t(x)] = finish(acc);
      }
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
