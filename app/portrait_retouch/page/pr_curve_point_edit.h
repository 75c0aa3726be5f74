// The curve editor's gestures as list edits: hit test, insert, move with the neighbour gap, double tap and
// right click on a point list, and the parametric zone drag. Canvas coordinates with a 4 px inset.
#pragma once

#include <QPointF>
#include <optional>
#include <vector>

#include "app_export.h"

inline constexpr double kPrCurveInset = 4;
inline constexpr double kPrCurvePointHitRadius = 12;
inline constexpr double kPrCurveNeighbourGap = 0.005;

struct PrInsertedPoint {
  std::vector<double> points;
  int index = 0;
};

// A canvas coordinate to a level 0..1 on a square canvas of side `canvasSize`.
APP_EXPORT double prCurvePosToNorm(double v, double canvasSize);
APP_EXPORT QPointF prCurvePointPosition(double x, double y, double canvasSize);
// The nearest point closer than the hit radius (the earlier on a tie); `innerOnly` skips both ends.
APP_EXPORT std::optional<int> prCurveHitTest(const std::vector<double>& points, QPointF pointer, double canvasSize,
                                             bool innerOnly = false);
// A new point at (x, y), before the first point of greater x.
APP_EXPORT PrInsertedPoint prCurveInsertPoint(const std::vector<double>& points, double x, double y);
// Point k moved to (x, y), kept 0.005 from its neighbours; the photo's 0..1 wins where the gap cannot hold.
APP_EXPORT std::vector<double> prCurveMovePoint(const std::vector<double>& points, int k, double x, double y);
// The ends go back to (0, 0) and (1, 1); an inner point is removed.
APP_EXPORT std::vector<double> prCurveDoubleTapPoint(const std::vector<double>& points, int k);
APP_EXPORT std::vector<double> prCurveRemovePoint(const std::vector<double>& points, int k);
APP_EXPORT bool prIsIdentityPoints(const std::vector<double>& points);

// The zone (0..3) of a level by the fixed quarter bounds.
APP_EXPORT int prCurveZoneOfLevel(double x);
// A zone amount after a vertical move of `dy` pixels (down positive): W/6 pixels up raise it by 1.
APP_EXPORT double prParametricDragAmount(double amount, double dy, double canvasSize);
