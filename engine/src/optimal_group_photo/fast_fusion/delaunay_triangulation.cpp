/*
 * Builds the triangulation point by point from one huge triangle around all of them: each
 * insertion removes the triangles whose circumcircle holds the new point and joins the border of
 * the hole to it. The vertex list holds the n input points first and the three outer corners at n
 * to n + 2, so an index alone tells whether a triangle touches the outside.
 */
#include "optimal_group_photo/fast_fusion/delaunay_triangulation.h"

#include <algorithm>

#include "optimal_group_photo/fast_fusion/point_bounds.h"

namespace engine {
namespace {

double cross_at(const PointD& a, const PointD& b, const PointD& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The sign of the circumcircle test depends on orientation, so triangles are created only through
// here.
TriangleIndices positive_triangle(const std::vector<PointD>& v, uint32_t a, uint32_t b, uint32_t p) {
  return cross_at(v[a], v[b], v[p]) > 0 ? TriangleIndices{a, b, p} : TriangleIndices{a, p, b};
}

bool circumcircle_contains(const std::vector<PointD>& v, const TriangleIndices& t, const PointD& p) {
  const double ax = v[t[0]].x - p.x, ay = v[t[0]].y - p.y;
  const double bx = v[t[1]].x - p.x, by = v[t[1]].y - p.y;
  const double cx = v[t[2]].x - p.x, cy = v[t[2]].y - p.y;
  // Strictly positive means inside. A point exactly on the circle, or equal to a corner, gives 0
  // in exact arithmetic and leaves the triangle in place.
  return (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
             (cx * cx + cy * cy) * (ax * by - ay * bx) >
         0;
}

struct CountedEdge {
  uint32_t a, b;
  int count;
};

void count_edge(std::vector<CountedEdge>& edges, uint32_t p, uint32_t q) {
  // Sorted ends make the shared edge of two neighbours match, although each walks it in the
  // opposite direction.
  const uint32_t a = std::min(p, q), b = std::max(p, q);
  for (CountedEdge& e : edges) {
    if (e.a == a && e.b == b) {
      ++e.count;
      return;
    }
  }
  edges.push_back({a, b, 1});
}

// What one insertion works in, kept across insertions so that they allocate nothing once grown.
struct InsertionScratch {
  std::vector<size_t> bad;
  std::vector<CountedEdge> edges;
};

void insert_point(std::vector<PointD>& v, std::vector<TriangleIndices>& triangles, uint32_t p,
                  InsertionScratch& scratch) {
  std::vector<size_t>& bad = scratch.bad;
  std::vector<CountedEdge>& edges = scratch.edges;
  bad.clear();
  edges.clear();
  for (size_t i = 0; i < triangles.size(); ++i) {
    if (circumcircle_contains(v, triangles[i], v[p])) bad.push_back(i);
  }
  for (size_t i : bad) {
    const TriangleIndices& t = triangles[i];
    count_edge(edges, t[0], t[1]);
    count_edge(edges, t[1], t[2]);
    count_edge(edges, t[2], t[0]);
  }
  // Swap removal, highest index first.
  for (auto it = bad.rbegin(); it != bad.rend(); ++it) {
    // Going down from the highest index, the triangle moved in from the back is never one still
    // waiting for removal.
    triangles[*it] = triangles.back();
    triangles.pop_back();
  }
  for (const CountedEdge& e : edges) {
    // An edge counted twice lies inside the hole; one counted once is its border. Two adjacent bad
    // triangles have five edges, four of them counted once, and so give four new triangles.
    if (e.count == 1) triangles.push_back(positive_triangle(v, e.a, e.b, p));
  }
}

}  // namespace

std::vector<TriangleIndices> delaunay_triangles(std::span<const PointD> points) {
  const uint32_t n = static_cast<uint32_t>(points.size());
  if (n == 0) return {};
  std::vector<PointD> v(points.begin(), points.end());
  const PointBounds<PointD> b = point_bounds(points);
  const double cx = (b.min_x + b.max_x) / 2, cy = (b.min_y + b.max_y) / 2;
  // The floor of 1.0 keeps the outer triangle from collapsing when all points coincide. Points
  // spanning (0, 0) to (10, 4) give d = 1000 and corners (-19995, -998), (5, 20002) and (20005,
  // -998).
  const double d = 100.0 * std::max({b.max_x - b.min_x, b.max_y - b.min_y, 1.0});
  v.push_back({cx - 20 * d, cy - d});
  v.push_back({cx, cy + 20 * d});
  v.push_back({cx + 20 * d, cy - d});
  std::vector<TriangleIndices> triangles{positive_triangle(v, n, n + 1, n + 2)};
  InsertionScratch scratch;
  for (uint32_t p = 0; p < n; ++p) insert_point(v, triangles, p, scratch);
  std::erase_if(triangles, [n](const TriangleIndices& t) { return t[0] >= n || t[1] >= n || t[2] >= n; });
  return triangles;
}

}  // namespace engine
