#include "optimal_group_photo/fast_fusion/polygon_fill_512.h"

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/fast_fusion/point_bounds.h"

namespace engine {
namespace {

struct PixelBox {
  int x0, x1, y0, y1;  // inclusive
};

PixelBox polygon_pixel_box(std::span<const FacePoint> points) {
  const PointBounds<FacePoint> b = point_bounds(points);
  return {std::max(0, floor_to_int(b.min_x)), std::min(kFaceSpaceSide - 1, ceil_to_int(b.max_x)),
          std::max(0, floor_to_int(b.min_y)), std::min(kFaceSpaceSide - 1, ceil_to_int(b.max_y))};
}

// Where the row through py crosses the polygon's edges, ascending. An edge counts when py lies on one side of
// it in y, with the crossing computed as the even-odd point test computes it, so a pixel is inside exactly
// when an odd number of crossings lie to its right; a NaN crossing is never to the right of anything.
void row_crossings(std::span<const FacePoint> v, float py, std::vector<float>& crossings) {
  crossings.clear();
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    if ((py < v[i].y) != (py < v[j].y)) {
      const float x = (py - v[i].y) * (v[j].x - v[i].x) / (v[j].y - v[i].y + 1e-9f) + v[i].x;
      if (!std::isnan(x)) crossings.push_back(x);
    }
  }
  std::sort(crossings.begin(), crossings.end());
}

// x first, then y when the x values compare equal or unordered.
bool hull_point_before(const FacePoint& a, const FacePoint& b) {
  if (a.x < b.x) return true;
  if (b.x < a.x) return false;
  return a.y < b.y;
}

float cross(const FacePoint& a, const FacePoint& b, const FacePoint& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

std::vector<FacePoint> sorted_distinct_points(std::span<const FacePoint> points) {
  std::vector<FacePoint> sorted(points.begin(), points.end());
  // Insertion sort: stable, and the hulls have at most 20 points.
  for (size_t i = 1; i < sorted.size(); ++i) {
    for (size_t j = i; j > 0 && hull_point_before(sorted[j], sorted[j - 1]); --j) std::swap(sorted[j], sorted[j - 1]);
  }
  std::vector<FacePoint> kept;
  for (const FacePoint& p : sorted) {
    if (!kept.empty() && std::abs(p.x - kept.back().x) < 0.001f && std::abs(p.y - kept.back().y) < 0.001f) continue;
    kept.push_back(p);
  }
  return kept;
}

template <class It>
std::vector<FacePoint> hull_chain(It first, It last) {
  std::vector<FacePoint> chain;
  for (It it = first; it != last; ++it) {
    while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), *it) <= 0) chain.pop_back();
    chain.push_back(*it);
  }
  return chain;
}

// Scanline even-odd fill: the crossings of each row are found once, then the row is walked left to right
// counting the crossings passed, in place of testing every pixel against every edge.
template <class T>
void fill_polygon_cells(std::vector<T>& grid, std::span<const FacePoint> points) {
  if (points.empty()) return;
  const PixelBox box = polygon_pixel_box(points);
  std::vector<float> crossings;
  for (int y = box.y0; y <= box.y1; ++y) {
    row_crossings(points, float(y) + 0.5f, crossings);
    size_t passed = 0;  // crossings at or left of the pixel centre
    for (int x = box.x0; x <= box.x1; ++x) {
      const float px = float(x) + 0.5f;
      while (passed < crossings.size() && !(px < crossings[passed])) ++passed;
      if ((crossings.size() - passed) % 2 == 1) grid[size_t(y) * kFaceSpaceSide + size_t(x)] = T{1};
    }
  }
}

template <class T>
void fill_hull_cells(std::vector<T>& grid, std::span<const FacePoint> points) {
  const std::vector<FacePoint> sorted = sorted_distinct_points(points);
  if (sorted.size() <= 2) return;
  std::vector<FacePoint> hull = hull_chain(sorted.begin(), sorted.end());
  hull.pop_back();
  std::vector<FacePoint> upper = hull_chain(sorted.rbegin(), sorted.rend());
  upper.pop_back();
  hull.insert(hull.end(), upper.begin(), upper.end());
  if (hull.size() < 3) return;
  fill_polygon_cells(grid, hull);
}

}  // namespace

void fill_polygon_512(MaskPlane512& grid, std::span<const FacePoint> points) { fill_polygon_cells(grid, points); }
void fill_polygon_512(BinaryPlane512& grid, std::span<const FacePoint> points) { fill_polygon_cells(grid, points); }

void fill_convex_hull_512(MaskPlane512& grid, std::span<const FacePoint> points) { fill_hull_cells(grid, points); }
void fill_convex_hull_512(BinaryPlane512& grid, std::span<const FacePoint> points) { fill_hull_cells(grid, points); }

FacePoint points_mean(std::span<const FacePoint> points) {
  float sx = 0, sy = 0;
  for (const FacePoint& p : points) {
    sx += p.x;
    sy += p.y;
  }
  const float n = static_cast<float>(points.size());
  return {sx / n, sy / n};
}

std::vector<FacePoint> scale_polygon_about_centroid(std::span<const FacePoint> points, float sx, float sy) {
  const FacePoint c = points_mean(points);
  std::vector<FacePoint> out;
  out.reserve(points.size());
  for (const FacePoint& p : points) {
    const float k = p.y >= c.y ? sy : 1.06f;
    out.push_back({c.x + (p.x - c.x) * sx, c.y + (p.y - c.y) * k});
  }
  return out;
}

std::vector<FacePoint> pick_points_by_table(std::span<const FacePoint> points, std::span<const size_t> table) {
  std::vector<FacePoint> out;
  for (size_t index : table) {
    if (index < points.size()) out.push_back(points[index]);
  }
  return out;
}

std::vector<FacePoint> landmark_range(Landmarks106 points, size_t first, size_t last) {
  return {points.begin() + static_cast<ptrdiff_t>(first), points.begin() + static_cast<ptrdiff_t>(last) + 1};
}

}  // namespace engine
