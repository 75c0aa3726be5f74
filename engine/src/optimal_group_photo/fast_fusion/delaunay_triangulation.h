// Delaunay triangulation by incremental insertion (Bowyer–Watson) with a fixed insertion and edge order, so
// that ties between equally good triangulations always resolve the same way.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct PointD {
  double x = 0;
  double y = 0;
};

// Three indices into the point list, in positive orientation ((v1 − v0) × (v2 − v0) > 0).
using TriangleIndices = std::array<uint32_t, 3>;

// Triangles over the points, in the order the insertion leaves them; those touching the super-triangle
// are dropped.
std::vector<TriangleIndices> delaunay_triangles(std::span<const PointD> points);

}  // namespace engine
