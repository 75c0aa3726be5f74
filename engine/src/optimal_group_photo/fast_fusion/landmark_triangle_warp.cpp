#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"
#include "optimal_group_photo/fast_fusion/delaunay_triangulation.h"
#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"

namespace engine {
namespace {

// Contour, one brow, nose, other brow; eyes and mouth are no control points.
constexpr std::array<std::array<size_t, 2>, 4> kWarpLandmarkRanges{{{0, 32}, {43, 51}, {72, 86}, {97, 105}}};

constexpr std::array<PointD, 8> kCanvasBorderPoints{
    {{0, 0}, {255.5, 0}, {511, 0}, {511, 255.5}, {511, 511}, {255.5, 511}, {0, 511}, {0, 255.5}}};

std::vector<PointD> warp_landmark_points(Landmarks106 landmarks) {
  std::vector<PointD> points;
  for (const auto& [first, last] : kWarpLandmarkRanges) {
    for (size_t i = first; i <= last; ++i) points.push_back({landmarks[i].x, landmarks[i].y});
  }
  return points;
}

struct ControlPoints {
  std::vector<PointD> canvas, source;
};

ControlPoints warp_control_points(Landmarks106 source_landmarks, Landmarks106 canvas_landmarks) {
  ControlPoints out{warp_landmark_points(canvas_landmarks), warp_landmark_points(source_landmarks)};
  const std::optional<EyeLineMapping> to_source = eye_line_similarity(source_landmarks, canvas_landmarks);
  for (const PointD& p : kCanvasBorderPoints) {
    out.canvas.push_back(p);
    PointD mapped = p;
    if (to_source) to_source->apply(p.x, p.y, mapped.x, mapped.y);
    out.source.push_back(mapped);
  }
  return out;
}

using RowTriangleLists = std::vector<std::vector<uint32_t>>;

RowTriangleLists triangles_by_row(const std::vector<TriangleIndices>& triangles, const std::vector<PointD>& canvas,
                                  uint32_t height) {
  RowTriangleLists rows(height);
  for (uint32_t t = 0; t < triangles.size(); ++t) {
    double lo = canvas[triangles[t][0]].y, hi = lo;
    for (uint32_t v : triangles[t]) {
      lo = std::min(lo, canvas[v].y);
      hi = std::max(hi, canvas[v].y);
    }
    const int64_t first = std::max<int64_t>(0, saturate_cast<int64_t>(std::floor(lo)));
    const int64_t last = std::min<int64_t>(int64_t{height} - 1, saturate_cast<int64_t>(std::ceil(hi)));
    for (int64_t y = first; y <= last; ++y) rows[size_t(y)].push_back(t);
  }
  return rows;
}

struct ColumnSpan {
  int64_t first, last;
};

// Narrows [first, last] to the pixels of row py whose barycentric coordinates can pass the inside test: each
// coordinate is affine in px, so its bound solves one linear inequality. The bounds are widened by two pixels
// so that rounding never drops a pixel; the exact test still runs on every pixel of the span.
ColumnSpan barycentric_span(const PointD& c0, const PointD& c1, const PointD& c2, double den, double py,
                            ColumnSpan bbox) {
  const double a0 = (c1.y - c2.y) / den, b0 = ((c2.x - c1.x) * (py - c2.y) - (c1.y - c2.y) * c2.x) / den;
  const double a1 = (c2.y - c0.y) / den, b1 = ((c0.x - c2.x) * (py - c2.y) - (c2.y - c0.y) * c2.x) / den;
  const std::array<std::array<double, 2>, 3> coordinates{{{a0, b0}, {a1, b1}, {-a0 - a1, 1 - b0 - b1}}};
  double lo = double(bbox.first), hi = double(bbox.last);
  for (const auto& [a, b] : coordinates) {
    if (a == 0 || !std::isfinite(a) || !std::isfinite(b)) continue;
    const double edge = (-1e-6 - b) / a - 0.5;  // the column whose centre meets the bound
    if (a > 0) lo = std::max(lo, edge - 2);
    if (a < 0) hi = std::min(hi, edge + 2);
  }
  if (!(lo <= hi)) return {0, -1};
  return {std::max(bbox.first, int64_t(std::floor(lo))), std::min(bbox.last, int64_t(std::ceil(hi)))};
}

struct WarpPass {
  const Rgb8Image& source;
  const ControlPoints& points;
  const std::vector<TriangleIndices>& triangles;
  Rgb8Image& out;

  void fill_row_from_triangle(uint32_t y, const TriangleIndices& t) const {
    const PointD& c0 = points.canvas[t[0]];
    const PointD& c1 = points.canvas[t[1]];
    const PointD& c2 = points.canvas[t[2]];
    const double den = (c1.y - c2.y) * (c0.x - c2.x) + (c2.x - c1.x) * (c0.y - c2.y);
    if (std::abs(den) < 1e-9 || source.width == 0 || source.height == 0) return;
    const int64_t first = std::max<int64_t>(0, saturate_cast<int64_t>(std::floor(std::min({c0.x, c1.x, c2.x}))));
    const int64_t last = std::min<int64_t>(int64_t{out.width} - 1,
                                           saturate_cast<int64_t>(std::ceil(std::max({c0.x, c1.x, c2.x}))));
    const double py = double(y) + 0.5;
    const PointD& s0 = points.source[t[0]];
    const PointD& s1 = points.source[t[1]];
    const PointD& s2 = points.source[t[2]];
    const double max_x = double(source.width) - 1.001, max_y = double(source.height) - 1.001;
    const ColumnSpan span = barycentric_span(c0, c1, c2, den, py, {first, last});
    for (int64_t x = span.first; x <= span.last; ++x) {
      const double px = double(x) + 0.5;
      const double l0 = ((c1.y - c2.y) * (px - c2.x) + (c2.x - c1.x) * (py - c2.y)) / den;
      const double l1 = ((c2.y - c0.y) * (px - c2.x) + (c0.x - c2.x) * (py - c2.y)) / den;
      const double l2 = 1 - l0 - l1;
      if (l0 < -1e-6 || l1 < -1e-6 || l2 < -1e-6) continue;
      const double sx = l0 * s0.x + l1 * s1.x + l2 * s2.x;
      const double sy = l0 * s0.y + l1 * s1.y + l2 * s2.y;
      if (!(sx >= 0) || !(sy >= 0) || sx > max_x || sy > max_y) continue;
      write_bilinear_rgb8(source, float(sx), float(sy), out.pixels.data() + (size_t{y} * out.width + size_t(x)) * 3);
    }
  }
};

}  // namespace

Rgb8Image warp_by_landmark_triangles(const Rgb8Image& source, const Rgb8Image& canvas,
                                     Landmarks106 source_landmarks, Landmarks106 canvas_landmarks) {
  Rgb8Image out = canvas;
  if (canvas.width == 0 || canvas.height == 0) return out;
  const ControlPoints points = warp_control_points(source_landmarks, canvas_landmarks);
  const std::vector<TriangleIndices> triangles = delaunay_triangles(points.canvas);
  if (triangles.empty()) return out;
  const RowTriangleLists rows = triangles_by_row(triangles, points.canvas, canvas.height);
  const WarpPass pass{source, points, triangles, out};
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, canvas.height), [&](const tbb::blocked_range<uint32_t>& range) {
    for (uint32_t y = range.begin(); y != range.end(); ++y) {
      for (uint32_t t : rows[y]) pass.fill_row_from_triangle(y, triangles[t]);
    }
  });
  return out;
}

}  // namespace engine
