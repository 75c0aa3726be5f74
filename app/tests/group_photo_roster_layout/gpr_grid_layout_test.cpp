// The seat layout's entry on small, hand-placed groups: the decision tree, wide layouts, the row-count
// bound, tilt compensation and the extra-row passes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "group_photo_roster/service/gpr_grid_layout.h"
#include "group_photo_roster/service/gpr_grid_rows.h"

namespace gpr_layout_test {
namespace {

constexpr double kFace = 50;

GprLayoutPoint face(double cx, double cy, double height = kFace) { return {cx, cy, height}; }

// A frontal face's five points around (cx, cy), with the eye line turned by `angle` radians.
GprFaceLandmark frontal(double cx, double cy, double angle = 0) {
  const auto at = [&](double dx, double dy) {
    return GprLandmarkPoint{cx + dx * std::cos(angle) - dy * std::sin(angle), cy + dx * std::sin(angle) + dy * std::cos(angle)};
  };
  return GprFaceLandmark{{at(-10, -8), at(10, -8), at(0, 2), at(-7, 12), at(7, 12)}};
}

std::vector<GprLayoutPoint> line(int count, double cy, double spacing = 80, double left = 100) {
  std::vector<GprLayoutPoint> points;
  for (int i = 0; i < count; ++i) points.push_back(face(left + spacing * i, cy));
  return points;
}

GprLandmarkList tilted(int count, double angle) {
  GprLandmarkList landmarks;
  for (int i = 0; i < count; ++i) landmarks.push_back(frontal(100 + 80 * i, 300, angle));
  return landmarks;
}

TEST(GprGridLayoutTest, NoPointsOnePointAndTwoFaces) {
  EXPECT_TRUE(computeGprGridLayout({}, {}, {}).empty());
  EXPECT_EQ(computeGprGridLayout({face(10, 10)}, {}, {}), (std::vector<GprSeat>{{1, 1}}));

  // The upper face's row of one is merged into the row below, so both sit side by side.
  const std::vector<GprLayoutPoint> two = {face(300, 100), face(100, 400)};
  EXPECT_EQ(computeGprGridLayout(two, {}, {}), (std::vector<GprSeat>{{2, 1}, {1, 1}}));
  EXPECT_EQ(computeGprGridLayout(two, {}, {}, 2), (std::vector<GprSeat>{{1, 2}, {1, 1}}));
}

TEST(GprGridLayoutTest, AGivenRowCountOfOneSeatsEveryoneInTheFrontRow) {
  std::vector<GprLayoutPoint> points = line(5, 500);
  for (const GprLayoutPoint& p : line(5, 300, 80, 140)) points.push_back(p);
  for (const GprSeat& seat : computeGprGridLayout(points, {}, {}, 1)) EXPECT_EQ(seat.row, 1);
}

TEST(GprGridLayoutTest, AGivenRowCountIsClampedToTheFacesAndToForty) {
  const std::vector<GprLayoutPoint> three = {face(100, 100), face(100, 300), face(100, 500)};
  EXPECT_EQ(gpr_grid::assignRowsKMeansCy(three, 5, kFace), (GprRowLabels{3, 2, 1}));
  std::vector<GprLayoutPoint> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(face(100, 100 + 200 * i));
  EXPECT_EQ(gpr_grid::distinctLabels(gpr_grid::assignRowsKMeansCy(fifty, 45, kFace)).size(), 40u);
}

TEST(GprGridLayoutTest, FacesWithinASmallVerticalSpreadAreOneRowInEveryAutomaticPath) {
  std::vector<GprLayoutPoint> points;
  for (int i = 0; i < 30; ++i) points.push_back(face(100 + 60 * i, 300 + (i % 3) * 25));
  EXPECT_EQ(gpr_grid::kUpperFromGeometry(points, points.size(), false, kFace), 1);
  EXPECT_EQ(gpr_grid::estimateRowCountCyHistogram(points, kFace), 1);
  for (const GprImageDimensions dims : {GprImageDimensions{}, GprImageDimensions{1000.0, 2500.0}}) {
    for (const GprSeat& seat : computeGprGridLayout(points, dims, {})) EXPECT_EQ(seat.row, 1);
  }
}

TEST(GprGridLayoutTest, AWideLayoutNeedsTwelveFacesAndAPhotoWiderThanSixteenToNine) {
  struct Case {
    const char* name;
    int faces;
    GprImageDimensions dims;
    bool wide;
  };
  for (const Case& c : {Case{"eleven on 2:1", 11, {1000.0, 2000.0}, false},
                        Case{"twelve on 16:9 exactly", 12, {900.0, 1600.0}, false},
                        Case{"twelve on 2:1", 12, {1000.0, 2000.0}, true},
                        Case{"twelve on 1:2, taller than 9:16", 12, {2000.0, 1000.0}, true},
                        Case{"twelve with one dimension", 12, {1000.0, std::nullopt}, false},
                        Case{"twenty-four in a long line", 24, {}, true},
                        Case{"twenty-three in a long line", 23, {}, false}}) {
    std::vector<GprLayoutPoint> points = line(c.faces, 300);
    points[0].cy = 310;  // a line with some height, so its ratio is finite
    EXPECT_EQ(gprInferWideGroupLayout(points, c.dims), c.wide) << c.name;
  }
  // Eighty faces are wide from a ratio of 2.6 on.
  std::vector<GprLayoutPoint> deep;
  for (int i = 0; i < 80; ++i) deep.push_back(face(8 * (i % 40), 100 * (i / 40) + (i % 40 == 0 ? 0 : 4)));  // ratio 3
  EXPECT_TRUE(gprInferWideGroupLayout(deep, {}));
  deep.resize(79);
  EXPECT_FALSE(gprInferWideGroupLayout(deep, {}));
}

TEST(GprGridLayoutTest, TiltIsMeasuredOnlyBetweenHalfADegreeAndFifteenDegreesOnFiveFrontalFaces) {
  struct Case {
    const char* name;
    int faces;
    double angle;
    double expected;
  };
  for (const Case& c : {Case{"0.008 rad is negligible", 7, 0.008, 0.0}, Case{"0.3 rad is implausible", 7, 0.3, 0.0},
                        Case{"0.1 rad", 7, 0.1, 0.1}, Case{"-0.2 rad", 5, -0.2, -0.2},
                        Case{"four faces", 4, 0.1, 0.0}}) {
    EXPECT_NEAR(gprEstimatePhotoTiltRadians(tilted(c.faces, c.angle)), c.expected, 1e-9) << c.name;
  }
  GprLandmarkList withProfiles = tilted(4, 0.1);
  GprFaceLandmark profile = frontal(900, 300, 0.1);
  profile.points[2].x = profile.points[0].x;  // the nose beside an eye: a face turned aside
  withProfiles.push_back(profile);
  withProfiles.push_back(std::nullopt);
  EXPECT_FALSE(gprLandmarkLooksFrontalForPhotoTilt(profile));
  EXPECT_EQ(gprEstimatePhotoTiltRadians(withProfiles), 0.0);
}

TEST(GprGridLayoutTest, FrontalTestTable) {
  struct Case {
    const char* name;
    GprFaceLandmark landmark;
    bool frontal;
  };
  GprFaceLandmark narrow{{GprLandmarkPoint{0, 0}, GprLandmarkPoint{5, 0}, GprLandmarkPoint{2.5, 3}, GprLandmarkPoint{1, 6}, GprLandmarkPoint{4, 6}}};
  GprFaceLandmark mouthAbove = frontal(0, 0);
  mouthAbove.points[3].y = mouthAbove.points[4].y = 0;
  GprFaceLandmark lopsided = frontal(0, 0);
  lopsided.points[2] = {-7, -8};  // between the eyes, but much nearer one than the other
  for (const Case& c : {Case{"frontal", frontal(0, 0), true}, Case{"eyes closer than 6", narrow, false},
                        Case{"mouth above the nose", mouthAbove, false}, Case{"nose off centre", lopsided, false}}) {
    EXPECT_EQ(gprLandmarkLooksFrontalForPhotoTilt(c.landmark), c.frontal) << c.name;
  }
}

TEST(GprGridLayoutTest, CompensationLevelsATiltedRowAndIsOffForMismatchedListsAndWideLayouts) {
  const double angle = 0.15;
  std::vector<GprLayoutPoint> points;
  GprLandmarkList landmarks;
  for (int i = 0; i < 8; ++i) {
    const double cx = 100 + 80 * i;
    const double cy = 300 + 80 * i * std::tan(angle);
    points.push_back(face(cx, cy));
    landmarks.push_back(frontal(cx, cy, angle));
  }
  const std::vector<GprLayoutPoint> level = gprCompensateGridPointsForPhotoTilt(points, landmarks);
  for (const GprLayoutPoint& p : level) EXPECT_NEAR(p.cy, level.front().cy, 1e-6);
  EXPECT_EQ(level[3].height, kFace);

  GprLandmarkList shorter = landmarks;
  shorter.pop_back();
  GprLandmarkList longer = landmarks;
  longer.push_back(std::nullopt);
  EXPECT_EQ(gpr_grid::layoutPointsForSeatAlgorithm(points, shorter, true), points);
  EXPECT_EQ(gpr_grid::layoutPointsForSeatAlgorithm(points, longer, true), points);
  EXPECT_EQ(gpr_grid::layoutPointsForSeatAlgorithm(points, landmarks, false), points);
  EXPECT_EQ(gpr_grid::layoutPointsForSeatAlgorithm(points, landmarks, true), level);
}

TEST(GprGridLayoutTest, AWideLayoutIsNeverCompensated) {
  // Two level rows on a 2:1 photo, with landmarks that claim a strong tilt: compensating would turn the
  // long rows and mix them.
  std::vector<GprLayoutPoint> points = line(8, 500, 70);
  for (const GprLayoutPoint& p : line(8, 400, 70, 135)) points.push_back(p);
  GprLandmarkList landmarks;
  for (const GprLayoutPoint& p : points) landmarks.push_back(frontal(p.cx, p.cy, 0.2));
  const GprImageDimensions wide{1000.0, 2000.0};
  ASSERT_TRUE(gprInferWideGroupLayout(points, wide));
  EXPECT_EQ(computeGprGridLayout(points, wide, landmarks), computeGprGridLayout(points, wide, {}));
  EXPECT_NE(computeGprGridLayout(points, {}, landmarks), computeGprGridLayout(points, {}, {}));
}

TEST(GprGridLayoutTest, RowCountBound) {
  struct Case {
    const char* name;
    std::vector<double> cys;
    bool wide;
    int expected;
  };
  // Spread 500 / (1.32 × 50) → 8 rows; with two faces the count of faces bounds it.
  for (const Case& c : {Case{"spread below 1.82 h", {100, 190}, false, 1},
                        Case{"deep, not wide", {100, 200, 300, 400, 500, 600}, false, 6},
                        Case{"at least three", {100, 200, 200, 200}, false, 3},
                        Case{"bounded by the faces", {100, 600}, false, 2}}) {
    std::vector<GprLayoutPoint> points;
    for (double cy : c.cys) points.push_back(face(100, cy));
    EXPECT_EQ(gpr_grid::kUpperFromGeometry(points, points.size(), c.wide, kFace), c.expected) << c.name;
  }
}

TEST(GprGridLayoutTest, ExtraRowPassesNeedFourteenFacesAndStopAtTheBoundAndAtEqualScores) {
  // Rows of 10 and 3 faces, then of 11 and 3: uneven enough, but only the second has 14 faces.
  GprRowLabels thirteen(13, 1);
  std::fill(thirteen.begin() + 10, thirteen.end(), 2);
  GprRowLabels fourteen(14, 1);
  std::fill(fourteen.begin() + 11, fourteen.end(), 2);
  EXPECT_FALSE(gpr_grid::shouldTryMoreRows(thirteen, 13, 5));
  EXPECT_TRUE(gpr_grid::shouldTryMoreRows(fourteen, 14, 5));
  EXPECT_FALSE(gpr_grid::shouldTryMoreRows(fourteen, 14, 2)) << "at the bound";
  EXPECT_FALSE(gpr_grid::shouldTryMoreRows(GprRowLabels(14, 1), 14, 5)) << "one row";

  struct Case {
    double current;
    double candidate;
    bool kept;
  };
  for (const Case& c : {Case{2.0, 2.0, false}, Case{2.0, 2.0 - 1e-9, false}, Case{2.0, 2.0 - 1e-8, true},
                        Case{2.0, 2.5, false}, Case{2.0, 1.2, true}}) {
    EXPECT_EQ(gpr_grid::keepsMoreRowsCandidate(c.current, c.candidate), c.kept) << c.current << " " << c.candidate;
  }
}

TEST(GprGridLayoutTest, ImbalanceScoresAndRowCounts) {
  EXPECT_EQ(gpr_grid::perRowCountsSortedByRowLabel({3, 1, 3, 2, 3}), (std::vector<int>{1, 1, 3}));
  EXPECT_TRUE(gpr_grid::perRowCountsSortedByRowLabel({}).empty());
  EXPECT_EQ(gpr_grid::rowCountImbalanceScore({1, 1, 1}), 1.0);
  EXPECT_EQ(gpr_grid::rowCountImbalanceScore({1, 1, 1, 1, 2, 3}), 4.0);  // counts 4, 1, 1: median 1
  // Counts 2 and 4: the median of two counts is the larger, so two rows always score 1.
  EXPECT_EQ(gpr_grid::rowCountImbalanceScore({1, 1, 2, 2, 2, 2}), 1.0);
  EXPECT_EQ(gpr_grid::rowCountImbalanceScore({1, 1, 1, 1, 1, 1, 2, 2, 3}), 3.0);  // counts 6, 2, 1
}

TEST(GprGridLayoutTest, ColumnsForRowsTheUserSet) {
  std::vector<GprLayoutPoint> points = line(4, 500);
  points.push_back(face(180, 300));
  const std::vector<int> cols = gprColAssignmentForRows(points, {1, 1, 1, 1, 2}, {}, {});
  EXPECT_EQ(cols, (std::vector<int>{1, 2, 3, 4, 2}));
}

}  // namespace
}  // namespace gpr_layout_test
