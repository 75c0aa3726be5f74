// The tone-curve tables: point curves through the monotone spline, the parametric zones with their
// shoulder and toe blends, sampling and the zone band.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "portrait_retouch/page/painters/pr_curve_tables.h"

namespace {

// Checks the 256-entry tables that turn a tone level into its output, built either from a point
// list or from the four zone amounts of an adjust state. This helper makes such a state by copying
// the initial one with the amounts replaced. The table tests compare against the identity, a
// second table or known values, where entry i stands for the input i / 255. The band tests at the
// end use the same states to check the outline of one zone and the replacement of a single amount.
PrAdjustStatePtr withZones(double shadows, double darks, double lights, double highlights) {
  PrAdjustChanges changes;
  changes.curveShadows = shadows;
  changes.curveDarks = darks;
  changes.curveLights = lights;
  changes.curveHighlights = highlights;
  return PrAdjustState::initial()->copyWith(changes);
}

// Compares entry by entry without stopping, so a failure lists each entry that differs.
void expectSameLut(const PrLut& actual, const PrLut& expected) {
  for (int i = 0; i < kPrLutSize; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "entry " << i;
}

// The last list has two points at x = 0.5. They collapse into one, and a single point is not
// enough for a spline.
TEST(PrSplineLutTest, TooFewNumbersOrPointsGiveTheIdentity) {
  const std::vector<std::vector<double>> inputs{{0, 0, 1, 1}, {}, {0.3, 0.7}, {0.3, 0.7, 0.9}, {0.5, 0.2, 0.5, 0.9}};
  for (const auto& points : inputs) expectSameLut(prComputeSplineLut(points), prIdentityLut());
}

TEST(PrSplineLutTest, PointOrderDoesNotMatter) {
  const PrLut sorted = prComputeSplineLut({0, 0.1, 0.3, 0.2, 0.6, 0.8, 1, 0.9});
  expectSameLut(prComputeSplineLut({0.6, 0.8, 0, 0.1, 1, 0.9, 0.3, 0.2}), sorted);
}

// The gap of 0.0000005 drops the later point and keeps the first, so the 0.9 has no effect. At
// 0.000002 both stay and the curve jumps to 0.9 just after the middle, which entry 140 (x = 0.549)
// shows.
TEST(PrSplineLutTest, NearDuplicatesBelowOneMillionthAreDropped) {
  const PrLut without = prComputeSplineLut({0, 0, 0.5, 0.5, 1, 1});
  expectSameLut(prComputeSplineLut({0, 0, 0.5, 0.5, 0.5000005, 0.9, 1, 1}), without);
  const PrLut kept = prComputeSplineLut({0, 0, 0.5, 0.5, 0.500002, 0.9, 1, 1});
  EXPECT_GT(kept[140], without[140] + 0.1);
}

TEST(PrSplineLutTest, EndsAreFlatAndTheMiddleOfTwoPointsIsStraight) {
  const PrLut table = prComputeSplineLut({0.2, 0.3, 0.8, 0.9});
  // 50 / 255 = 0.196 is the last entry before the first point at 0.2, and 205 / 255 = 0.804 the
  // first one after the last point at 0.8. Between them the slope is 0.6 / 0.6 = 1.
  for (int i = 0; i <= 50; ++i) EXPECT_DOUBLE_EQ(table[i], 0.3) << i;
  for (int i = 205; i < kPrLutSize; ++i) EXPECT_DOUBLE_EQ(table[i], 0.9) << i;
  for (int i = 51; i <= 204; ++i) EXPECT_NEAR(table[i], 0.3 + (i / 255.0 - 0.2), 1e-12) << i;
}

TEST(PrSplineLutTest, FlatEndsKeepUnclampedValuesWhileTheSplineIsClamped) {
  const PrLut table = prComputeSplineLut({0.1, -0.2, 0.5, 1.3, 0.9, 1.4});
  EXPECT_DOUBLE_EQ(table[0], -0.2);
  EXPECT_DOUBLE_EQ(table[255], 1.4);
  // The points at 0.1 and 0.9 fall on 25.5 and 229.5, so entries 26 to 229 come from the spline.
  for (int i = 26; i < 230; ++i) {
    EXPECT_GE(table[i], 0.0) << i;
    EXPECT_LE(table[i], 1.0) << i;
  }
}

TEST(PrSplineLutTest, KnownCurveValuesAndMonotoneWithoutOvershoot) {
  const PrLut table = prComputeSplineLut({0, 0, 0.5, 0.75, 1, 1});
  EXPECT_NEAR(table[64], 0.4078, 1e-4);
  EXPECT_NEAR(table[128], 0.7520, 1e-4);
  EXPECT_NEAR(table[192], 0.9073, 1e-4);
  // A steep rise followed by a nearly flat stretch is where a plain cubic would overshoot and then
  // fall back.
  const PrLut steep = prComputeSplineLut({0, 0, 0.1, 0.8, 0.2, 0.85, 1, 1});
  for (int i = 1; i < kPrLutSize; ++i) EXPECT_GE(steep[i], steep[i - 1]) << i;
}

TEST(PrLutSampleTest, ClampsTheInputAndInterpolatesBetweenEntries) {
  const PrLut table = prComputeSplineLut({0, 0.1, 1, 0.9});
  EXPECT_DOUBLE_EQ(prLutSampleAt(table, -0.5), table[0]);
  EXPECT_DOUBLE_EQ(prLutSampleAt(table, 1.5), table[255]);
  // 0.5 * 255 = 127.5, halfway between two entries.
  EXPECT_DOUBLE_EQ(prLutSampleAt(table, 0.5), (table[127] + table[128]) / 2);
}

TEST(PrParametricLutTest, ZeroAmountsGiveTheIdentityAndBellMaximaAreKnown) {
  expectSameLut(prComputeParametricLutForDisplay(*PrAdjustState::initial()), prIdentityLut());
  EXPECT_NEAR(prZoneBellMax(0.2), 0.8513, 1e-4);
  EXPECT_NEAR(prZoneBellMax(0.8), 0.8513, 1e-4);
}

TEST(PrParametricLutTest, ShadowsZoneLiftsItsWindowOnly) {
  const PrLut table = prComputeParametricLutForDisplay(*withZones(1, 0, 0, 0));
  EXPECT_DOUBLE_EQ(table[0], 0.0);
  EXPECT_NEAR(table[16], 0.1249, 1e-4);
  EXPECT_NEAR(table[32], 0.2373, 1e-4);
  // From 115 on the entries must be the plain identity, while entry 100 is still lifted, so the
  // window closes between the two.
  for (int i = 115; i < kPrLutSize; ++i) EXPECT_DOUBLE_EQ(table[i], i / 255.0) << i;
  EXPECT_GT(table[100], 100 / 255.0);
}

TEST(PrParametricLutTest, AClippedShoulderBlendsIntoWhite) {
  const PrLut table = prComputeParametricLutForDisplay(*withZones(0, 0, 1, 1));
  for (int i = 208; i < kPrLutSize; ++i) EXPECT_DOUBLE_EQ(table[i], 1.0) << i;
  // Unblended, the curve would already be white from 178 on.
  for (int i = 148; i < 208; ++i) {
    EXPECT_LT(table[i], 1.0) << i;
    EXPECT_GT(table[i + 1], table[i]) << i;
  }
}

TEST(PrParametricLutTest, ACrushedToeBlendsOutOfBlack) {
  const PrLut table = prComputeParametricLutForDisplay(*withZones(-1, -1, 0, 0));
  for (int i = 0; i <= 48; ++i) EXPECT_DOUBLE_EQ(table[i], 0.0) << i;
  // Unblended, the curve would stay black up to 77.
  for (int i = 49; i <= 108; ++i) EXPECT_GT(table[i], table[i - 1]) << i;
}

TEST(PrZoneBandTest, OnlyZonesZeroToThreeHaveABandBetweenTheirExtremes) {
  const QRectF rect(4, 4, 292, 292);
  EXPECT_FALSE(prBuildZoneBandPath(rect, 4, *PrAdjustState::initial()).has_value());
  EXPECT_FALSE(prBuildZoneBandPath(rect, -1, *PrAdjustState::initial()).has_value());
  const auto band = prBuildZoneBandPath(rect, 2, *PrAdjustState::initial());
  ASSERT_TRUE(band.has_value());
  EXPECT_DOUBLE_EQ(band->boundingRect().left(), 4.0);
  // Input 0.6 at output 0.6 is 0.4 down from the top, because y grows downwards.
  EXPECT_DOUBLE_EQ(band->boundingRect().right(), 296.0);
  // The identity line lies inside the band of the lights; the photo's corners do not.
  EXPECT_TRUE(band->contains(QPointF(4 + 0.6 * 292, 4 + 0.4 * 292)));
  EXPECT_FALSE(band->contains(QPointF(10, 10)));
}

TEST(PrZoneBandTest, StateWithZoneReplacesOneAmount) {
  const PrAdjustStatePtr base = withZones(0.1, 0.2, 0.3, 0.4);
  for (int zone = 0; zone < 4; ++zone) {
    const PrAdjustStatePtr changed = prStateWithZone(base, zone, -0.7);
    for (int other = 0; other < 4; ++other) {
      // Comparing with the base also shows that it was not altered by the copy.
      EXPECT_DOUBLE_EQ(prZoneAmount(*changed, other), other == zone ? -0.7 : prZoneAmount(*base, other));
    }
  }
  // An unknown zone hands back the very same state object, hence the comparison of pointers, and
  // its amount reads as 0.
  EXPECT_EQ(prStateWithZone(base, 4, 1).get(), base.get());
  EXPECT_DOUBLE_EQ(prZoneAmount(*base, -1), 0.0);
}

}  // namespace
