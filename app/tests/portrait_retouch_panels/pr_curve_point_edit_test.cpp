// The curve editor's list edits: hit test, insert, moves kept apart from the neighbours, double tap and
// the parametric zone drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "portrait_retouch/page/pr_curve_point_edit.h"

namespace {

// Exercises the free functions behind the curve editor on flat lists of x, y pairs, where a
// point's index counts pairs, so point 1 starts at element 2. The hit test takes pixels on the
// canvas with y growing downwards, while insert, move and double tap work in curve units from 0 to
// 1. Each edit returns a new list, so the cases stand alone and share only this canvas size.
constexpr double kCanvas = 300;  // 292 px between the insets

TEST(PrCurveHitTest, NearestPointBelowTwelvePixelsWins) {
  // Points 10 and 11 px right of the pointer at (150, 150), and one 12 px left of it.
  const std::vector<double> points{0, 0, 0.5 + 10 / 292.0, 0.5, 0.5 + 11 / 292.0, 0.5, 0.5 - 12 / 292.0, 0.5, 1, 1};
  // The pointer maps to (150 - 4) / 292 = 0.5 on both axes, so the offsets in the list are exact
  // pixel distances.
  EXPECT_EQ(prCurveHitTest(points, QPointF(150, 150), kCanvas), 1);
  // The limit is exclusive: a point exactly 12 px away is missed.
  EXPECT_FALSE(prCurveHitTest({0, 0, 0.5 - 12 / 292.0, 0.5, 1, 1}, QPointF(150, 150), kCanvas).has_value());
  // On equal distance the earlier point is taken.
  EXPECT_EQ(prCurveHitTest({0, 0, 0.5, 0.5 + 5 / 292.0, 0.5, 0.5 - 5 / 292.0, 1, 1}, QPointF(150, 150), kCanvas), 1);
  // Inner points only: neither end, and nothing on a two-point list.
  EXPECT_FALSE(prCurveHitTest({0, 0, 1, 1}, QPointF(4, 296), kCanvas, true).has_value());
  EXPECT_FALSE(prCurveHitTest({0, 0, 0.5, 0.5, 1, 1}, QPointF(4, 296), kCanvas, true).has_value());
}

TEST(PrCurveInsertTest, ANewPointGoesBeforeTheFirstOfGreaterX) {
  const PrInsertedPoint middle = prCurveInsertPoint({0, 0, 0.5, 0.5, 1, 1}, 0.3, 0.6);
  EXPECT_EQ(middle.index, 1);
  EXPECT_EQ(middle.points, (std::vector<double>{0, 0, 0.3, 0.6, 0.5, 0.5, 1, 1}));
  // A new point with an x already in the list goes behind its twin, here between 0.5 and 1.
  const PrInsertedPoint equal = prCurveInsertPoint({0, 0, 0.5, 0.5, 1, 1}, 0.5, 0.9);
  EXPECT_EQ(equal.index, 2);
  EXPECT_EQ(prCurveInsertPoint({0, 0, 1, 1}, 1, 0.5).index, 2);
}

// The asked x is clamped between the neighbours, and y is taken as given. Ends may move too and
// have a neighbour on one side only.
TEST(PrCurveMoveTest, PointsStopHalfAPercentShortOfTheirNeighbours) {
  const std::vector<double> points{0, 0, 0.4, 0.4, 0.6, 0.6, 1, 1};
  EXPECT_DOUBLE_EQ(prCurveMovePoint(points, 1, 0.9, 0.5)[2], 0.6 - kPrCurveNeighbourGap);
  EXPECT_DOUBLE_EQ(prCurveMovePoint(points, 2, 0.1, 0.5)[4], 0.4 + kPrCurveNeighbourGap);
  EXPECT_DOUBLE_EQ(prCurveMovePoint({0, 0, 1, 1}, 0, 1, 0.3)[0], 1 - kPrCurveNeighbourGap);
  EXPECT_DOUBLE_EQ(prCurveMovePoint({0, 0, 1, 1}, 0, 1, 0.3)[1], 0.3);
  EXPECT_DOUBLE_EQ(prCurveMovePoint({0, 0, 1, 1}, 1, 0, 0.8)[2], kPrCurveNeighbourGap);
  // An index beyond the list leaves it unchanged.
  EXPECT_EQ(prCurveMovePoint(points, 7, 0.5, 0.5), points);
}

TEST(PrCurveMoveTest, CrossingLimitsKeepThePointOnThePhoto) {
  // The neighbour allows at most 0.003 - 0.005 = -0.002, which lies below the lower bound 0, so
  // the bound of the canvas has to win.
  const auto first = prCurveMovePoint({0, 0, 0.003, 0.5, 1, 1}, 0, 0.5, 0.2);
  EXPECT_DOUBLE_EQ(first[0], 0.0);
  // The mirrored case: 0.998 + 0.005 = 1.003 exceeds 1, so x ends at 1.
  const auto last = prCurveMovePoint({0, 0, 0.998, 0.5, 1, 1}, 2, 0.5, 0.2);
  EXPECT_DOUBLE_EQ(last[4], 1.0);
  for (double v : first) EXPECT_FALSE(std::isnan(v));
}

TEST(PrCurveDoubleTapTest, EndsGoHomeAndInnerPointsGo) {
  const std::vector<double> points{0.1, 0.2, 0.5, 0.6, 0.9, 0.8};
  EXPECT_EQ(prCurveDoubleTapPoint(points, 0), (std::vector<double>{0, 0, 0.5, 0.6, 0.9, 0.8}));
  EXPECT_EQ(prCurveDoubleTapPoint(points, 2), (std::vector<double>{0.1, 0.2, 0.5, 0.6, 1, 1}));
  EXPECT_EQ(prCurveDoubleTapPoint(points, 1), (std::vector<double>{0.1, 0.2, 0.9, 0.8}));
  EXPECT_TRUE(prIsIdentityPoints({0, 0, 1, 1}));
  EXPECT_FALSE(prIsIdentityPoints({0, 0, 0.5, 0.5, 1, 1}));
}

TEST(PrParametricDragTest, ZonesByQuarterAndSixthOfTheCanvasPerUnit) {
  EXPECT_EQ(prCurveZoneOfLevel(0.5), 2);
  EXPECT_EQ(prCurveZoneOfLevel(0.2499), 0);
  EXPECT_EQ(prCurveZoneOfLevel(0.25), 1);
  EXPECT_EQ(prCurveZoneOfLevel(1.0), 3);
  // One unit is 300 / 6 = 50 px and up is positive, so -25 px adds 0.5. From 0.8 that would give
  // 1.3, which is cut to 1.
  EXPECT_DOUBLE_EQ(prParametricDragAmount(0, -25, kCanvas), 0.5);
  EXPECT_DOUBLE_EQ(prParametricDragAmount(0.8, -25, kCanvas), 1.0);
  EXPECT_DOUBLE_EQ(prParametricDragAmount(0, 500, kCanvas), -1.0);
  EXPECT_DOUBLE_EQ(prCurvePosToNorm(4, kCanvas), 0.0);
  EXPECT_DOUBLE_EQ(prCurvePosToNorm(296, kCanvas), 1.0);
  EXPECT_DOUBLE_EQ(prCurvePosToNorm(1000, kCanvas), 1.0);
}

}  // namespace
