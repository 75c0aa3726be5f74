#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Rows per task in the row pass and columns per task in the column pass: coarse enough that a task's
// set-up is small beside its work, fine enough to spread 512 lines over the pool.
constexpr int kRowsPerTask = 64;
constexpr int kColumnsPerTask = 64;

int clamp_face_index(int i) { return i < 0 ? 0 : (i >= kFaceSpaceSide ? kFaceSpaceSide - 1 : i); }

// A bundle of parallel lines of kFaceSpaceSide positions. Position p of lane l sits at in[p · stride + l]:
// the row pass takes one row as one lane (stride 1); the column pass takes a strip of neighbouring columns as
// lanes (stride 512), so its inner loops run across contiguous lanes and vectorise.
struct PlaneLines {
  const float* in;
  float* out;
  size_t stride;
  size_t lanes;

  // Position p of the line, its ends repeated outwards.
  const float* at(int p) const { return in + size_t(clamp_face_index(p)) * stride; }
  float* out_at(int p) const { return out + size_t(p) * stride; }
};

// Running maximum or minimum (van Herk / Gil-Werman): the line, padded by r repeated values each side, is cut
// into blocks of 2r + 1; a window is the tail of one block and the head of the next, so each output costs a
// prefix step, a suffix step and one join, whatever the radius. `step(acc, v)` keeps acc for a NaN v, and
// every fold starts from `start`, so no accumulator is ever NaN.
template <class Step>
void running_extremum(const PlaneLines& lines, int radius, float start, Step step, std::vector<float>& head,
                      std::vector<float>& tail) {
  const int block = 2 * radius + 1, padded = kFaceSpaceSide + 2 * radius;
  const size_t n = lines.lanes;
  head.resize(size_t(padded) * n);
  tail.resize(size_t(padded) * n);
  for (int p = 0; p < padded; ++p) {
    const float* v = lines.at(p - radius);
    float* g = head.data() + size_t(p) * n;
    const bool opens_block = p % block == 0;
    for (size_t l = 0; l < n; ++l) g[l] = step(opens_block ? start : g[l - n], v[l]);
  }
  for (int p = padded - 1; p >= 0; --p) {
    const float* v = lines.at(p - radius);
    float* h = tail.data() + size_t(p) * n;
    const bool closes_block = p % block == block - 1 || p == padded - 1;
    for (size_t l = 0; l < n; ++l) h[l] = step(closes_block ? start : h[l + n], v[l]);
  }
  for (int x = 0; x < kFaceSpaceSide; ++x) {
    const float* h = tail.data() + size_t(x) * n;
    const float* g = head.data() + size_t(x + 2 * radius) * n;
    float* o = lines.out_at(x);
    for (size_t l = 0; l < n; ++l) o[l] = step(h[l], g[l]);
  }
}

// Window means from a running sum: one add and one subtract per output. The sum is kept in double, so its
// drift over a line stays far below a float's last bit. The padded line is copied first, so the output may
// be the input.
void running_mean(const PlaneLines& lines, int radius, std::vector<float>& padded_line, std::vector<double>& sums) {
  const size_t n = lines.lanes;
  const int padded = kFaceSpaceSide + 2 * radius;
  const float taps = static_cast<float>(2 * radius + 1);
  padded_line.resize(size_t(padded) * n);
  for (int p = 0; p < padded; ++p) std::copy_n(lines.at(p - radius), n, padded_line.data() + size_t(p) * n);
  sums.assign(n, 0.0);
  for (int p = 0; p < 2 * radius + 1; ++p) {
    const float* v = padded_line.data() + size_t(p) * n;
    for (size_t l = 0; l < n; ++l) sums[l] += v[l];
  }
  for (int x = 0; x < kFaceSpaceSide; ++x) {
    float* o = lines.out_at(x);
    for (size_t l = 0; l < n; ++l) o[l] = static_cast<float>(sums[l]) / taps;
    if (x + 1 == kFaceSpaceSide) break;
    const float* entering = padded_line.data() + size_t(x + 2 * radius + 1) * n;
    const float* leaving = padded_line.data() + size_t(x) * n;
    for (size_t l = 0; l < n; ++l) sums[l] += double(entering[l]) - double(leaving[l]);
  }
}

// A NaN or infinity would stay in a running sum after leaving its window, so lines holding one sum each window
// on its own, from a copy of the line so the output may be the input.
void direct_mean(const PlaneLines& lines, int radius, std::vector<float>& line_copy) {
  const float taps = static_cast<float>(2 * radius + 1);
  line_copy.resize(kFaceSpacePixels / kFaceSpaceSide);
  for (size_t l = 0; l < lines.lanes; ++l) {
    for (int x = 0; x < kFaceSpaceSide; ++x) line_copy[size_t(x)] = lines.at(x)[l];
    for (int x = 0; x < kFaceSpaceSide; ++x) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k) sum += line_copy[size_t(clamp_face_index(x + k))];
      lines.out_at(x)[l] = sum / taps;
    }
  }
}

bool all_finite(std::span<const float> values) {
  bool finite = true;
  for (float v : values) finite = finite && std::isfinite(v);
  return finite;
}

// Runs `line_filter(lines)` over every row of the plane, in place, rows split into coarse tasks.
template <class LineFilter>
void filter_rows(MaskPlane512& plane, LineFilter line_filter) {
  tbb::parallel_for(tbb::blocked_range<int>(0, kFaceSpaceSide, kRowsPerTask), [&](const tbb::blocked_range<int>& rows) {
    for (int y = rows.begin(); y != rows.end(); ++y) {
      float* row = plane.data() + size_t(y) * kFaceSpaceSide;
      line_filter(PlaneLines{row, row, 1, 1});
    }
  });
}

// Runs `line_filter(lines)` over every column of the plane, in place, a strip of columns a task.
template <class LineFilter>
void filter_columns(MaskPlane512& plane, LineFilter line_filter) {
  const int strips = kFaceSpaceSide / kColumnsPerTask;
  tbb::parallel_for(tbb::blocked_range<int>(0, strips, 1), [&](const tbb::blocked_range<int>& range) {
    for (int s = range.begin(); s != range.end(); ++s) {
      float* strip = plane.data() + size_t(s) * kColumnsPerTask;
      line_filter(PlaneLines{strip, strip, size_t{kFaceSpaceSide}, kColumnsPerTask});
    }
  });
}

// Both passes in place: every line filter reads its whole line into scratch before writing it, and each task
// owns its lines, so no new plane is allocated (a fresh plane costs more in page faults than the filter).
template <class LineFilter>
void filter_square(MaskPlane512& plane, LineFilter line_filter) {
  filter_rows(plane, line_filter);
  filter_columns(plane, line_filter);
}

template <class Step>
void square_extremum_512(MaskPlane512& plane, int radius, float start, Step step) {
  if (radius < 0) {  // an empty window: the fold's start
    std::fill(plane.begin(), plane.end(), start);
    return;
  }
  filter_square(plane, [&](const PlaneLines& lines) {
    std::vector<float> head, tail;
    running_extremum(lines, radius, start, step, head, tail);
  });
}

MaskPlane512 copy_plane(std::span<const float> plane) { return MaskPlane512(plane.begin(), plane.end()); }

}  // namespace

void dilate_plane_512_in_place(MaskPlane512& plane, int radius) {
  square_extremum_512(plane, radius, 0.0f, [](float acc, float v) { return v > acc ? v : acc; });
}

void erode_plane_512_in_place(MaskPlane512& plane, int radius) {
  square_extremum_512(plane, radius, 1.0f, [](float acc, float v) { return v < acc ? v : acc; });
}

void box_blur_plane_512_in_place(MaskPlane512& plane, int radius) {
  if (radius < 0) {  // an empty window: a zero sum over the tap count
    std::fill(plane.begin(), plane.end(), 0.0f / static_cast<float>(2 * radius + 1));
    return;
  }
  if (!all_finite(plane)) {
    filter_square(plane, [&](const PlaneLines& lines) {
      std::vector<float> line_copy;
      direct_mean(lines, radius, line_copy);
    });
    return;
  }
  filter_square(plane, [&](const PlaneLines& lines) {
    std::vector<float> padded_line;
    std::vector<double> sums;
    running_mean(lines, radius, padded_line, sums);
  });
}

MaskPlane512 dilate_plane_512(std::span<const float> plane, int radius) {
  MaskPlane512 out = copy_plane(plane);
  dilate_plane_512_in_place(out, radius);
  return out;
}

MaskPlane512 erode_plane_512(std::span<const float> plane, int radius) {
  MaskPlane512 out = copy_plane(plane);
  erode_plane_512_in_place(out, radius);
  return out;
}

MaskPlane512 box_blur_plane_512(std::span<const float> plane, int radius) {
  MaskPlane512 out = copy_plane(plane);
  box_blur_plane_512_in_place(out, radius);
  return out;
}

}  // namespace engine
