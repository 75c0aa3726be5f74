#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "optimal_group_photo/fast_fusion/delaunay_triangulation.h"
#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"
#include "optimal_group_photo/fast_fusion/triangle_row_fill.h"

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

// The affine maps of one triangle, solved once: each barycentric coordinate and each source coordinate of a
// canvas position (px, py) is a·px + b·py + k.
struct AffineOfPosition {
  double a = 0, b = 0, k = 0;
  double at_row(double py) const { return b * py + k; }
};

struct TriangleMap {
  bool usable = false;
  PointD c0, c1, c2;
  double den = 0;
  ColumnSpan rows{0, -1}, columns{0, -1};
  AffineOfPosition l0, l1, sx, sy;
};

// The pixels from the floor of the least to the ceiling of the greatest value, within 0 … size − 1.
ColumnSpan covered_pixels(double a, double b, double c, uint32_t size) {
  return {std::max<int64_t>(0, saturate_cast<int64_t>(std::floor(std::min({a, b, c})))),
          std::min<int64_t>(int64_t{size} - 1, saturate_cast<int64_t>(std::ceil(std::max({a, b, c}))))};
}

TriangleMap triangle_map(const ControlPoints& points, const TriangleIndices& t, const Rgb8Image& out) {
  TriangleMap m;
  m.c0 = points.canvas[t[0]];
  m.c1 = points.canvas[t[1]];
  m.c2 = points.canvas[t[2]];
  const PointD &c0 = m.c0, &c1 = m.c1, &c2 = m.c2;
  m.den = (c1.y - c2.y) * (c0.x - c2.x) + (c2.x - c1.x) * (c0.y - c2.y);
  if (std::abs(m.den) < 1e-9) return m;
  m.usable = true;
  m.rows = covered_pixels(c0.y, c1.y, c2.y, out.height);
  m.columns = covered_pixels(c0.x, c1.x, c2.x, out.width);
  m.l0.a = (c1.y - c2.y) / m.den;
  m.l0.b = (c2.x - c1.x) / m.den;
  m.l0.k = -(m.l0.a * c2.x + m.l0.b * c2.y);
  m.l1.a = (c2.y - c0.y) / m.den;
  m.l1.b = (c0.x - c2.x) / m.den;
  m.l1.k = -(m.l1.a * c2.x + m.l1.b * c2.y);
  // s = s2 + l0·(s0 − s2) + l1·(s1 − s2), affine in the position through l0 and l1.
  const PointD& s0 = points.source[t[0]];
  const PointD& s1 = points.source[t[1]];
  const PointD& s2 = points.source[t[2]];
  const auto source_map = [&](double v0, double v1, double v2) {
    return AffineOfPosition{m.l0.a * (v0 - v2) + m.l1.a * (v1 - v2), m.l0.b * (v0 - v2) + m.l1.b * (v1 - v2),
                            m.l0.k * (v0 - v2) + m.l1.k * (v1 - v2) + v2};
  };
  m.sx = source_map(s0.x, s1.x, s2.x);
  m.sy = source_map(s0.y, s1.y, s2.y);
  return m;
}

// One map for each triangle of the mesh over the canvas's control points, in the mesh's order.
std::vector<TriangleMap> triangle_maps(Landmarks106 source_landmarks, Landmarks106 canvas_landmarks,
                                       const Rgb8Image& canvas) {
  const ControlPoints points = warp_control_points(source_landmarks, canvas_landmarks);
  const std::vector<TriangleIndices> triangles = delaunay_triangles(points.canvas);
  std::vector<TriangleMap> maps;
  maps.reserve(triangles.size());
  for (const TriangleIndices& t : triangles) maps.push_back(triangle_map(points, t, canvas));
  return maps;
}

// Along a row every coordinate moves by a fixed step per pixel, so a pixel costs a few multiply-adds, the
// inside and margin tests and the sample.
struct WarpPass {
  const Rgb8Image& source;
  Rgb8Image& out;

  void fill_row_from_triangle(uint32_t y, const TriangleMap& m) const {
    if (!m.usable || y < m.rows.first || y > m.rows.last) return;
    const double py = double(y) + 0.5;
    const ColumnSpan span = barycentric_span(m.c0, m.c1, m.c2, m.den, py, m.columns);
    const TriangleRowCoordinates at{m.l0.a, m.l0.at_row(py), m.l1.a, m.l1.at_row(py),
                                    m.sx.a, m.sx.at_row(py), m.sy.a, m.sy.at_row(py)};
    fill_triangle_row(source, at, span.first, span.last,
                      std::span(out.pixels).subspan(size_t{y} * out.width * 3, size_t{out.width} * 3));
  }
};

}  // namespace

Rgb8Image warp_by_landmark_triangles(const Rgb8Image& source, const Rgb8Image& canvas,
                                     Landmarks106 source_landmarks, Landmarks106 canvas_landmarks) {
  if (canvas.width == 0 || canvas.height == 0) return canvas;
  Rgb8Image out;
  std::vector<TriangleMap> maps;
  // The mesh is solved while the canvas is copied.
  tbb::parallel_invoke([&] { out = canvas; },
                       [&] { maps = triangle_maps(source_landmarks, canvas_landmarks, canvas); });
  if (maps.empty()) return out;
  const WarpPass pass{source, out};
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, canvas.height), [&](const tbb::blocked_range<uint32_t>& range) {
    for (uint32_t y = range.begin(); y != range.end(); ++y) {
      for (const TriangleMap& m : maps) pass.fill_row_from_triangle(y, m);
    }
  });
  return out;
}

}  // namespace engine
