/*
 * Pairs a stroke's flat numbers into points, then walks the line through them by arc length.
 */
#include "optimal_group_photo/data/ogp_stroke_dabs.h"

#include <cmath>

namespace {

constexpr double kOgpDabSpacingPerRadius = 0.5;
constexpr double kOgpShortestWalk = 1e-6;

}  // namespace

std::vector<QPointF> cloneStrokePoints(const OgpRetouchStroke& stroke) {
  std::vector<QPointF> points;
  points.reserve(stroke.points.size() / 2);
  for (std::size_t i = 0; i + 1 < stroke.points.size(); i += 2) points.emplace_back(stroke.points[i], stroke.points[i + 1]);
  return points;
}

std::vector<QPointF> cloneStrokeDabCenters(const std::vector<QPointF>& points, double radius) {
  if (points.empty()) return {};
  const double spacing = radius * kOgpDabSpacingPerRadius;
  // Written as a negation so that a NaN radius also ends here.
  if (!(spacing > kOgpShortestWalk)) return points;
  std::vector<QPointF> dabs{points.front()};
  double sinceLastDab = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF from = points[i - 1];
    const QPointF step = points[i] - from;
    const double length = std::hypot(step.x(), step.y());
    if (length <= kOgpShortestWalk) continue;
    // The walk carries over joints: radius 16 gives spacing 8, so on a first segment of 10 the
    // dabs lie at 0 and 8, 2 is left over, and the next segment starts at 6.
    double along = spacing - sinceLastDab;
    for (; along <= length; along += spacing) dabs.push_back(from + step * (along / length));
    sinceLastDab = length - (along - spacing);
  }
  return dabs;
}
