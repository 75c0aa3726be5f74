// A stroke's points and the brush dabs spaced half a radius apart along its path.
#include <QPointF>
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/data/ogp_stroke_dabs.h"

namespace {

using OgpTestPoints = std::vector<QPointF>;

// Checks how a stroke's flat number list becomes points, and how a path of points becomes evenly
// spaced dab centres.
TEST(OgpStrokeDabsTest, PointsPairTheFlatListAndDropAnUnpairedLastNumber) {
  OgpRetouchStroke stroke;
  stroke.points = {10, 20, 30, 40, 50};
  EXPECT_EQ(cloneStrokePoints(stroke), (OgpTestPoints{{10, 20}, {30, 40}}));
  stroke.points = {7};
  EXPECT_TRUE(cloneStrokePoints(stroke).empty());
}

TEST(OgpStrokeDabsTest, DabsEveryHalfRadiusAlongThePath) {
  struct Case {
    const char* label;
    OgpTestPoints points;
    double radius;
    OgpTestPoints dabs;
  };
  // The distance left over at a joint carries on into the next segment. For the joint case the
  // spacing is 2: (2,0) leaves 1 before the corner, so the next dab is 1 past it at (3,1), then
  // (3,3). The end, 1 further on, gets none.
  const std::vector<Case> cases{
      {"no points", {}, 8, {}},
      {"one point", {{5, 6}}, 8, {{5, 6}}},
      {"10 apart, radius 8: the last point is off the spacing", {{0, 0}, {10, 0}}, 8, {{0, 0}, {4, 0}, {8, 0}}},
      {"the last point on the spacing", {{0, 0}, {0, 10}}, 10, {{0, 0}, {0, 5}, {0, 10}}},
      {"across a joint", {{0, 0}, {3, 0}, {3, 4}}, 4, {{0, 0}, {2, 0}, {3, 1}, {3, 3}}},
      {"a repeated point is skipped", {{0, 0}, {0, 0}, {4, 0}}, 4, {{0, 0}, {2, 0}, {4, 0}}},
      {"segments shorter than the spacing add up", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 5, {{0, 0}, {2.5, 0}}},
      {"a radius of 0 keeps the points", {{0, 0}, {10, 0}}, 0, {{0, 0}, {10, 0}}},
      {"a negative radius keeps the points", {{1, 1}, {2, 2}}, -3, {{1, 1}, {2, 2}}},
  };
  // QPointF compares with a small tolerance, so rounding along the path does not fail a case.
  for (const Case& c : cases) EXPECT_EQ(cloneStrokeDabCenters(c.points, c.radius), c.dabs) << c.label;
}

}  // namespace
