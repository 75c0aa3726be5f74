// Point-curve and region tables: identity cases, sorting and merging, turning points, copied ends,
// the softened ends and the region lifts, and the table lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "portrait_retouching/color_grading/tone_curve_tables.h"

namespace engine {
namespace {

void expect_tables_near(const CurveTable& actual, const CurveTable& expected, float tolerance) {
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// The grading skips a curve that is_identity_curve accepts, so each of these lists must draw the identity.
TEST(PointCurveTable, FewerThanTwoDistinctPointsGiveTheIdentity) {
  const CurveTable identity = identity_curve_table();
  EXPECT_FLOAT_EQ(identity[51], 0.2f);
  const CurvePoints without_two_knots[] = {{}, {{0.3f, 0.9f}}, {{0.3f, 0.9f}, {0.3000005f, 0.1f}}};
  for (const CurvePoints& points : without_two_knots) {
    EXPECT_EQ(curve_points_to_lut(points), identity) << points.size() << " points";
    EXPECT_TRUE(is_identity_curve(points)) << points.size() << " points";
  }
  const CurvePoints two_point_identity{{0.0f, 0.0f}, {1.0f, 1.0f}};
  expect_tables_near(curve_points_to_lut(two_point_identity), identity, 1e-6f);
  EXPECT_TRUE(is_identity_curve(two_point_identity));
}

TEST(PointCurveTable, PointsAreSortedStablyAndNearDuplicatesMerged) {
  const CurveTable sorted = curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}});
  EXPECT_EQ(curve_points_to_lut(CurvePoints{{1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.8f}}), sorted);
  // Within 1e-6 in x: the first given stays, whatever its y.
  EXPECT_EQ(curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.5f, 0.8f}, {0.5000005f, 0.1f}, {1.0f, 1.0f}}), sorted);
  EXPECT_EQ(curve_points_to_lut(CurvePoints{{1.0f, 1.0f}, {0.5f, 0.8f}, {0.0f, 0.0f}, {0.5f, 0.1f}}), sorted);
  EXPECT_NE(curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.5f, 0.1f}, {1.0f, 1.0f}}), sorted);
}

TEST(PointCurveTable, WhereTheCurveTurnsItsTangentIsZero) {
  // 0.4 = entry 102: the table's maximum sits exactly on the control point.
  const CurveTable table = curve_points_to_lut(CurvePoints{{0.0f, 0.2f}, {0.4f, 0.8f}, {1.0f, 0.3f}});
  EXPECT_FLOAT_EQ(table[102], 0.8f);
  EXPECT_EQ(std::max_element(table.begin(), table.end()) - table.begin(), 102);
  // A flat neighbour (secant 0) also turns the tangent off: no overshoot above the plateau.
  const CurveTable plateau = curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.4f, 0.6f}, {0.8f, 0.6f}, {1.0f, 1.0f}});
  EXPECT_LE(*std::max_element(plateau.begin() + 102, plateau.begin() + 205), 0.6f + 1e-6f);
}

TEST(PointCurveTable, StaysMonotoneBetweenMonotonePoints) {
  const CurveTable table =
      curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.1f, 0.5f}, {0.15f, 0.52f}, {0.9f, 0.6f}, {1.0f, 1.0f}});
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
}

TEST(PointCurveTable, TheEndsCopyTheOuterPoints) {
  const CurveTable table = curve_points_to_lut(CurvePoints{{0.2f, 0.3f}, {0.8f, 0.6f}});
  for (std::size_t i = 0; i <= 50; ++i) EXPECT_EQ(table[i], 0.3f) << i;
  for (std::size_t i = 205; i <= 255; ++i) EXPECT_EQ(table[i], 0.6f) << i;
}

TEST(RegionTable, WithEverySliderAtZeroOnlyTheEndsAreSoftened) {
  const CurveTable table = tone_region_lut({});
  EXPECT_EQ(table[0], 0.0f);
  EXPECT_NEAR(table[1], 0.000393f, 1e-6f);
  EXPECT_NEAR(table[128], 128.0f / 255.0f, 1e-7f);
  EXPECT_NEAR(table[254], 0.999607f, 1e-6f);
  EXPECT_EQ(table[255], 1.0f);
}

struct RegionLiftCase {
  ToneRegionSliders sliders;
  std::size_t entry;
  float lift;
};

TEST(RegionTable, EachSliderLiftsItsRegion) {
  const CurveTable neutral = tone_region_lut({});
  const std::vector<RegionLiftCase> cases = {
      {{0.0f, 0.0f, 0.0f, 1.0f}, 51, 0.1235f},    // shadows at x = 0.2
      {{0.0f, 0.0f, 1.0f, 0.0f}, 51, 0.1877f},    // darks at x = 0.2
      {{0.0f, 0.0f, 0.0f, -1.0f}, 51, -0.1235f},  // and down
      {{1.0f, 0.0f, 0.0f, 0.0f}, 51, 0.0f},       // highlights do not reach x = 0.2
  };
  for (const RegionLiftCase& c : cases) {
    EXPECT_NEAR(tone_region_lut(c.sliders)[c.entry] - neutral[c.entry], c.lift, 1e-4f) << c.lift;
  }
  // The largest lift of each slider is its factor.
  const auto largest_lift = [&](const ToneRegionSliders& s) {
    const CurveTable t = tone_region_lut(s);
    float most = 0.0f;
    for (std::size_t i = 10; i < 246; ++i) most = std::max(most, t[i] - neutral[i]);
    return most;
  };
  EXPECT_NEAR(largest_lift({0.0f, 0.0f, 0.0f, 1.0f}), 0.126f, 2e-3f);
  EXPECT_NEAR(largest_lift({0.0f, 0.0f, 1.0f, 0.0f}), 0.238f, 2e-3f);
  EXPECT_NEAR(largest_lift({0.0f, 1.0f, 0.0f, 0.0f}), 0.238f, 2e-3f);
  EXPECT_NEAR(largest_lift({1.0f, 0.0f, 0.0f, 0.0f}), 0.126f, 2e-3f);
}

TEST(CurveTableLookup, InterpolatesAndClampsTheInput) {
  CurveTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i * i) / 65025.0f;
  EXPECT_EQ(curve_table_lookup(table, 1.0f), table[255]);
  EXPECT_EQ(curve_table_lookup(table, 7.0f), table[255]);
  EXPECT_EQ(curve_table_lookup(table, 0.0f), table[0]);
  EXPECT_EQ(curve_table_lookup(table, -2.0f), table[0]);
  const float x = 0.999f * 255.0f - 254.0f;
  EXPECT_NEAR(curve_table_lookup(table, 0.999f), table[254] * (1.0f - x) + table[255] * x, 1e-6f);
  EXPECT_GT(curve_table_lookup(table, 0.999f), table[254]);
}

}  // namespace
}  // namespace engine
