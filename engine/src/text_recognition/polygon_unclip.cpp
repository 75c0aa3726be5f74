// Clipper stays in this file: its header is heavy and only the offsetting needs it.
#include "text_recognition/polygon_unclip.h"

#include <cmath>

#include <polyclipping/clipper.hpp>

namespace engine {
namespace {

// Shoelace formula; the absolute value makes the result independent of the winding direction.
double polygon_area(const std::array<PointF, 4>& quad) {
  double twice = 0;
  for (size_t i = 0; i < quad.size(); ++i) {
    const PointF& a = quad[i];
    const PointF& b = quad[(i + 1) % quad.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::abs(twice) / 2;
}

double polygon_perimeter(const std::array<PointF, 4>& quad) {
  double length = 0;
  for (size_t i = 0; i < quad.size(); ++i) {
    const PointF& a = quad[i];
    const PointF& b = quad[(i + 1) % quad.size()];
    length += std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
  }
  return length;
}

}  // namespace

std::vector<PointF> unclip_polygon(const std::array<PointF, 4>& quad, float unclip_ratio) {
  const double perimeter = polygon_perimeter(quad);
  // The perimeter is 0 when all corners coincide, and the division below would then fail.
  if (perimeter <= 0) return {};
  // A 100 × 20 box with ratio 1.6 has area 2000 and perimeter 240, so each side moves out by about
  // 13.3 pixels, to roughly 127 × 47.
  const double distance = polygon_area(quad) * unclip_ratio / perimeter;

  ClipperLib::Path path;
  for (const PointF& p : quad) {
    // Clipper works on integer coordinates, so corners are rounded to whole pixels, while the
    // distance comes from the unrounded ones.
    path.emplace_back(static_cast<ClipperLib::cInt>(std::lround(p.x)), static_cast<ClipperLib::cInt>(std::lround(p.y)));
  }
  ClipperLib::ClipperOffset offset;
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  offset.Execute(grown, distance);

  const ClipperLib::Path* largest = nullptr;
  double largest_area = 0;
  for (const auto& candidate : grown) {
    const double area = std::abs(ClipperLib::Area(candidate));
    // The null test lets the first polygon in even if its area is 0. The pointer refers into
    // `grown`, which must not change until the points are copied out.
    if (largest == nullptr || area > largest_area) {
      largest = &candidate;
      largest_area = area;
    }
  }
  std::vector<PointF> out;
  if (largest == nullptr) return out;
  out.reserve(largest->size());
  for (const auto& p : *largest) out.push_back({static_cast<float>(p.X), static_cast<float>(p.Y)});
  return out;
}

}  // namespace engine
