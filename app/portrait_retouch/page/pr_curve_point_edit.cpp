/*
 * Pure functions behind the canvas gestures. A curve is a flat list x0, y0, x1, y1 and so on,
 * ordered by x, and k counts points, so point k sits at 2k and 2k + 1. Edits return a changed copy
 * and leave the input alone.
 */
#include "portrait_retouch/page/pr_curve_point_edit.h"

#include <algorithm>
#include <cmath>

namespace {

int pointCount(const std::vector<double>& points) { return static_cast<int>(points.size() / 2); }

double xOf(const std::vector<double>& points, int k) { return points[static_cast<std::size_t>(2 * k)]; }

}  // namespace

// On a 208 px canvas the span is 200, so 54 gives 0.25 and 2 is clamped to 0. Callers flip the
// result themselves for y.
double prCurvePosToNorm(double v, double canvasSize) {
  const double span = canvasSize - 2 * kPrCurveInset;
  if (span <= 0) return 0;
  return std::min(std::max((v - kPrCurveInset) / span, 0.0), 1.0);
}

QPointF prCurvePointPosition(double x, double y, double canvasSize) {
  const double span = canvasSize - 2 * kPrCurveInset;
  return {kPrCurveInset + x * span, kPrCurveInset + (1 - y) * span};
}

std::optional<int> prCurveHitTest(const std::vector<double>& points, QPointF pointer, double canvasSize,
                                  bool innerOnly) {
  const int n = pointCount(points);
  std::optional<int> best;
  // Starting from the radius makes it the limit as well: a point exactly 12 px away is missed.
  double bestDistance = kPrCurvePointHitRadius;
  for (int k = innerOnly ? 1 : 0; k < (innerOnly ? n - 1 : n); ++k) {
    const QPointF p = prCurvePointPosition(xOf(points, k), points[static_cast<std::size_t>(2 * k + 1)], canvasSize);
    const double distance = std::hypot(p.x() - pointer.x(), p.y() - pointer.y());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return best;
}

PrInsertedPoint prCurveInsertPoint(const std::vector<double>& points, double x, double y) {
  const int n = pointCount(points);
  // Stays n when no x is greater, which appends the point. An equal x goes behind: 0.5 into 0,
  // 0.5, 1 gets index 2.
  int index = n;
  for (int k = 0; k < n; ++k) {
    if (xOf(points, k) > x) {
      index = k;
      break;
    }
  }
  PrInsertedPoint inserted{points, index};
  const auto at = inserted.points.begin() + 2 * index;
  inserted.points.insert(at, {x, y});
  return inserted;
}

std::vector<double> prCurveMovePoint(const std::vector<double>& points, int k, double x, double y) {
  const int n = pointCount(points);
  if (k < 0 || k >= n) return points;
  // A lone point has no neighbour to measure against, so its x is pinned to 0.
  if (k == 0 && n == 1) {
    x = 0;
  } else if (k == 0) {
    x = std::max(std::min(x, xOf(points, 1) - kPrCurveNeighbourGap), 0.0);
  } else if (k == n - 1) {
    x = std::min(std::max(x, xOf(points, n - 2) + kPrCurveNeighbourGap), 1.0);
  } else {
    // Between neighbours at 0.2 and 0.6, x stays within 0.205 to 0.595.
    x = std::min(std::max(x, xOf(points, k - 1) + kPrCurveNeighbourGap), xOf(points, k + 1) - kPrCurveNeighbourGap);
  }
  std::vector<double> moved = points;
  moved[static_cast<std::size_t>(2 * k)] = x;
  moved[static_cast<std::size_t>(2 * k + 1)] = y;
  return moved;
}

std::vector<double> prCurveRemovePoint(const std::vector<double>& points, int k) {
  if (k < 0 || k >= pointCount(points)) return points;
  std::vector<double> removed = points;
  removed.erase(removed.begin() + 2 * k, removed.begin() + 2 * k + 2);
  return removed;
}

std::vector<double> prCurveDoubleTapPoint(const std::vector<double>& points, int k) {
  const int n = pointCount(points);
  if (k < 0 || k >= n) return points;
  std::vector<double> reset = points;
  if (k == 0) {
    reset[0] = 0;
    reset[1] = 0;
  } else if (k == n - 1) {
    reset[static_cast<std::size_t>(2 * k)] = 1;
    reset[static_cast<std::size_t>(2 * k + 1)] = 1;
  } else {
    return prCurveRemovePoint(points, k);
  }
  return reset;
}

// Exact comparison: even an extra point lying on the diagonal makes the curve count as changed.
bool prIsIdentityPoints(const std::vector<double>& points) {
  return points.size() == 4 && points[0] == 0 && points[1] == 0 && points[2] == 1 && points[3] == 1;
}

// A bound belongs to the zone above it, so 0.25 gives 1.
int prCurveZoneOfLevel(double x) {
  if (x < 0.25) return 0;
  if (x < 0.5) return 1;
  if (x < 0.75) return 2;
  return 3;
}

// With a side of 300, 10 px upwards (dy = -10) turn 0.5 into 0.7; results stay within -1 to 1.
double prParametricDragAmount(double amount, double dy, double canvasSize) {
  if (canvasSize <= 0) return amount;
  return std::min(std::max(amount - dy / (canvasSize / 6), -1.0), 1.0);
}
