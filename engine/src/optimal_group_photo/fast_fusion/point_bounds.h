// The axis-aligned bounds of a non-empty list of points with x and y members.
#pragma once

#include <algorithm>
#include <span>

namespace engine {

template <class Point>
struct PointBounds {
  decltype(Point::x) min_x, max_x, min_y, max_y;
};

template <class Point>
PointBounds<Point> point_bounds(std::span<const Point> points) {
  PointBounds<Point> b{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const Point& p : points) {
    b.min_x = std::min(b.min_x, p.x);
    b.max_x = std::max(b.max_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

}  // namespace engine
