#include "optimal_group_photo/fast_fusion/plane_filters_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
// lanes (stride 512), so its inner loops run across contiguous lanes and vectorise. Binary planes (bytes 0 and
// 1) are read and written through the same float arithmetic, which holds their values exactly.
template <class In, class Out>
struct PlaneLines {
  const In* in;
  Out* out;
  size_t stride;
  size_t lanes;

  // Position p of the line, its ends repeated outwards.
  const In* at(int p) const { return in + size_t(clamp_face_index(p)) * stride; }
  Out* out_at(int p) const { return out + size_t(p) * stride; }
};

// Running maximum or minimum (van Herk / Gil-Werman): the line, padded by r repeated values each side, is cut
// into blocks of 2r + 1; a window is the tail of one block and the head of the next, so each output costs a
// prefix step, a suffix step and one join, whatever the radius. `step(acc, v)` keeps acc for a NaN v, and
// every fold starts from `start`, so no accumulator is ever NaN.
// Scratch a pass writes in full before it reads it: left uninitialised.
template <class T>
std::unique_ptr<T[]> plane_scratch(size_t count) {
  return std::make_unique_for_overwrite<T[]>(count);
}

template <class In, class Out, class Step>
void running_extremum(const PlaneLines<In, Out>& lines, int radius, float start, Step step) {
  const int block = 2 * radius + 1, padded = kFaceSpaceSide + 2 * radius;
  const size_t n = lines.lanes;
  const std::unique_ptr<float[]> head = plane_scratch<float>(size_t(padded) * n);
  const std::unique_ptr<float[]> tail = plane_scratch<float>(size_t(padded) * n);
  for (int p = 0; p < padded; ++p) {
    const In* v = lines.at(p - radius);
    float* g = head.get() + size_t(p) * n;
    const bool opens_block = p % block == 0;
    for (size_t l = 0; l < n; ++l) g[l] = step(opens_block ? start : g[l - n], float(v[l]));
  }
  for (int p = padded - 1; p >= 0; --p) {
    const In* v = lines.at(p - radius);
    float* h = tail.get() + size_t(p) * n;
    const bool closes_block = p % block == block - 1 || p == padded - 1;
    for (size_t l = 0; l < n; ++l) h[l] = step(closes_block ? start : h[l + n], float(v[l]));
  }
  for (int x = 0; x < kFaceSpaceSide; ++x) {
    const float* h = tail.get() + size_t(x) * n;
    const float* g = head.get() + size_t(x + 2 * radius) * n;
    Out* o = lines.out_at(x);
    for (size_t l = 0; l < n; ++l) o[l] = static_cast<Out>(step(h[l], g[l]));
  }
}

// Window means from a running sum: one add and one subtract per output. The sum is kept in double, so its
// drift over a line stays far below a float's last bit. The padded line is copied first, so the output may
// be the input.
template <class In>
void running_mean(const PlaneLines<In, float>& lines, int radius) {
  const size_t n = lines.lanes;
  const int padded = kFaceSpaceSide + 2 * radius;
  const float taps = static_cast<float>(2 * radius + 1);
  const std::unique_ptr<float[]> padded_line = plane_scratch<float>(size_t(padded) * n);
  for (int p = 0; p < padded; ++p) std::copy_n(lines.at(p - radius), n, padded_line.get() + size_t(p) * n);
  std::vector<double> sums(n, 0.0);
  for (int p = 0; p < 2 * radius + 1; ++p) {
    const float* v = padded_line.get() + size_t(p) * n;
    for (size_t l = 0; l < n; ++l) sums[l] += v[l];
  }
  for (int x = 0; x < kFaceSpaceSide; ++x) {
    float* o = lines.out_at(x);
    for (size_t l = 0; l < n; ++l) o[l] = static_cast<float>(sums[l]) / taps;
    if (x + 1 == kFaceSpaceSide) break;
    const float* entering = padded_line.get() + size_t(x + 2 * radius + 1) * n;
    const float* leaving = padded_line.get() + size_t(x) * n;
    for (size_t l = 0; l < n; ++l) sums[l] += double(entering[l]) - double(leaving[l]);
  }
}

// A NaN or infinity would stay in a running sum after leaving its window, so lines holding one sum each window
// on its own, from a copy of the line so the output may be the input.
void direct_mean(const PlaneLines<float, float>& lines, int radius, std::vector<float>& line_copy) {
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

// Runs `line_filter(lines)` over every row of `in`, written into the same row of `out` (which may be `in`),
// rows split into coarse tasks. A task's rows are turned into lanes (position-major, as the column pass reads
// its strips) and back, so the row pass runs across contiguous lanes and vectorises too.
template <class In, class Out, class LineFilter>
void filter_rows(const In* in, Out* out, LineFilter line_filter) {
  tbb::parallel_for(tbb::blocked_range<int>(0, kFaceSpaceSide, kRowsPerTask), [&](const tbb::blocked_range<int>& rows) {
    const size_t lanes = rows.size();
    const size_t first = size_t(rows.begin()) * kFaceSpaceSide;
    const std::unique_ptr<In[]> across = plane_scratch<In>(size_t{kFaceSpaceSide} * lanes);
    const std::unique_ptr<Out[]> filtered = plane_scratch<Out>(size_t{kFaceSpaceSide} * lanes);
    for (size_t p = 0; p < size_t{kFaceSpaceSide}; ++p) {
      for (size_t l = 0; l < lanes; ++l) across[p * lanes + l] = in[first + l * kFaceSpaceSide + p];
    }
    line_filter(PlaneLines<In, Out>{across.get(), filtered.get(), lanes, lanes});
    for (size_t l = 0; l < lanes; ++l) {
      for (size_t p = 0; p < size_t{kFaceSpaceSide}; ++p) out[first + l * kFaceSpaceSide + p] = filtered[p * lanes + l];
    }
  });
}

// Runs `line_filter(lines)` over every column of the plane, in place, a strip of columns a task.
template <class T, class LineFilter>
void filter_columns(T* plane, LineFilter line_filter) {
  const int strips = kFaceSpaceSide / kColumnsPerTask;
  tbb::parallel_for(tbb::blocked_range<int>(0, strips, 1), [&](const tbb::blocked_range<int>& range) {
    for (int s = range.begin(); s != range.end(); ++s) {
      T* strip = plane + size_t(s) * kColumnsPerTask;
      line_filter(PlaneLines<T, T>{strip, strip, size_t{kFaceSpaceSide}, kColumnsPerTask});
    }
  });
}

// Both passes in place: every line filter reads its whole line into scratch before writing it, and each task
// owns its lines, so no new plane is allocated (a fresh plane costs more in page faults than the filter).
template <class T, class LineFilter>
void filter_square(std::vector<T>& plane, LineFilter line_filter) {
  filter_rows(plane.data(), plane.data(), line_filter);
  filter_columns(plane.data(), line_filter);
}

template <class T, class Step>
void square_extremum_512(std::vector<T>& plane, int radius, float start, Step step) {
  if (radius < 0) {  // an empty window: the fold's start
    std::fill(plane.begin(), plane.end(), static_cast<T>(start));
    return;
  }
  filter_square(plane, [&](const auto& lines) { running_extremum(lines, radius, start, step); });
}

MaskPlane512 copy_plane(std::span<const float> plane) { return MaskPlane512(plane.begin(), plane.end()); }

constexpr auto kPlaneGrowStep = [](float acc, float v) { return v > acc ? v : acc; };
constexpr auto kPlaneShrinkStep = [](float acc, float v) { return v < acc ? v : acc; };

}  // namespace

void dilate_plane_512_in_place(MaskPlane512& plane, int radius) { square_extremum_512(plane, radius, 0.0f, kPlaneGrowStep); }

void erode_plane_512_in_place(MaskPlane512& plane, int radius) { square_extremum_512(plane, radius, 1.0f, kPlaneShrinkStep); }

void dilate_binary_plane_512_in_place(BinaryPlane512& plane, int radius) {
  square_extremum_512(plane, radius, 0.0f, kPlaneGrowStep);
}

void erode_binary_plane_512_in_place(BinaryPlane512& plane, int radius) {
  square_extremum_512(plane, radius, 1.0f, kPlaneShrinkStep);
}

void box_blur_binary_plane_512(const BinaryPlane512& plane, int radius, MaskPlane512& out) {
  out.resize(kFaceSpacePixels);
  if (radius < 0) {  // an empty window: a zero sum over the tap count
    std::fill(out.begin(), out.end(), 0.0f / static_cast<float>(2 * radius + 1));
    return;
  }
  const auto mean = [&](const auto& lines) { running_mean(lines, radius); };
  filter_rows(plane.data(), out.data(), mean);
  filter_columns(out.data(), mean);
}

void box_blur_plane_512_in_place(MaskPlane512& plane, int radius) {
  if (radius < 0) {  // an empty window: a zero sum over the tap count
    std::fill(plane.begin(), plane.end(), 0.0f / static_cast<float>(2 * radius + 1));
    return;
  }
  if (!all_finite(plane)) {
    filter_square(plane, [&](const PlaneLines<float, float>& lines) {
      std::vector<float> line_copy;
      direct_mean(lines, radius, line_copy);
    });
    return;
  }
  filter_square(plane, [&](const PlaneLines<float, float>& lines) { running_mean(lines, radius); });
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
