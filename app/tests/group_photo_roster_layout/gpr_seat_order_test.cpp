// Columns, seat order, seat labels and the tests that leave faces out of a layout.
#include <gtest/gtest.h>

#include "group_photo_roster/service/gpr_grid_columns.h"
#include "group_photo_roster/service/gpr_grid_row_refinement.h"
#include "group_photo_roster/service/gpr_layout_face_tests.h"
#include "group_photo_roster/service/gpr_seat_order.h"
#include "service/face_box/group_face_box_suppression.h"

namespace gpr_seat_test {
namespace {

constexpr double kFace = 50;

GprLayoutPoint face(double cx, double cy) { return {cx, cy, kFace}; }

GprGroupFace placed(std::int64_t id, double x, std::optional<std::int64_t> row) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.y = 100;
  face.width = 40;
  face.height = 40;
  face.gridRow = row;
  return face;
}

TEST(GprSeatColumnsTest, ASingleRowCountsFromTheLeft) {
  const std::vector<GprLayoutPoint> points = {face(300, 100), face(100, 100), face(200, 100)};
  EXPECT_EQ(gpr_grid::colAssignmentForRows(points, {1, 1, 1}), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(gpr_grid::colAssignmentForRows({}, {}).empty());
}

TEST(GprSeatColumnsTest, AShortRowTakesTheColumnsOfTheReferenceFacesItStandsOver) {
  std::vector<GprLayoutPoint> points;
  for (int i = 0; i < 5; ++i) points.push_back(face(100 + 100 * i, 500));
  for (double cx : {105.0, 190.0, 520.0}) points.push_back(face(cx, 400));
  EXPECT_EQ(gpr_grid::colAssignmentForRows(points, {1, 1, 1, 1, 1, 2, 2, 2}), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 5}));
}

TEST(GprSeatColumnsTest, OnEqualRowSizesTheFrontRowIsTheReference) {
  // The back row is listed first. Against its positions the lone top face would take column 2; against
  // the front row's it takes column 1.
  const std::vector<GprLayoutPoint> points = {face(100, 300), face(200, 300), face(100, 500), face(900, 500),
                                              face(180, 100)};
  EXPECT_EQ(gpr_grid::colAssignmentForRows(points, {2, 2, 1, 1, 3}), (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST(GprSeatColumnsTest, OrderedAssignmentEdges) {
  const std::vector<GprLayoutPoint> points = {face(10, 0), face(20, 0), face(30, 0)};
  EXPECT_TRUE(gpr_grid::assignColsOrdered({}, {1, 2}, points).empty());
  EXPECT_EQ(gpr_grid::assignColsOrdered({0, 1}, {}, points), (std::vector<int>{1, 1}));
  EXPECT_EQ(gpr_grid::assignColsOrdered({0, 1, 2}, {15, 25}, points), (std::vector<int>{1, 2, 3}));
  // A tie between two reference positions goes to the later one.
  EXPECT_EQ(gpr_grid::assignColsOrdered({1}, {10, 30}, points), (std::vector<int>{2}));
}

TEST(GprSeatOrderTest, SlotsCountFromTheLeftAndEqualCentresGoById) {
  const std::vector<GprGroupFace> faces = {placed(7, 300, 2), placed(3, 100, 2), placed(9, 200, 2), placed(4, 200, 2),
                                           placed(1, 50, 1), placed(2, 0, std::nullopt)};
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 3), 1);
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 4), 2);
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 9), 3);
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 7), 4);
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 2), std::nullopt) << "no row";
  EXPECT_EQ(gprSlotOrdinalLeftToRight(faces, 42), std::nullopt) << "no such face";

  std::vector<std::int64_t> order;
  for (const GprGroupFace& face : gprSortedPlacedFacesByRowSlot(faces)) order.push_back(face.id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 3, 4, 9, 7}));

  EXPECT_EQ(gprFormatGridRowSlotLabel(faces, 9), QStringLiteral("第二排、第三个"));
  EXPECT_EQ(gprFormatGridRowSlotLabel(faces, 2), std::nullopt);
}

TEST(GprSeatOrderTest, ChineseOrdinals) {
  struct Case {
    int n;
    const char* suffix;
    const char* text;
  };
  for (const Case& c : {Case{0, "排", ""}, Case{-3, "排", ""}, Case{1, "排", "第一排"}, Case{9, "个", "第九个"},
                        Case{10, "排", "第十排"}, Case{12, "排", "第十二排"}, Case{20, "排", "第二十排"},
                        Case{21, "个", "第二十一个"}, Case{30, "排", "第三十排"}, Case{99, "个", "第九十九个"},
                        Case{100, "排", "第100排"}, Case{123, "个", "第123个"}}) {
    EXPECT_EQ(gprChineseOrdinal(c.n, QString::fromUtf8(c.suffix)), QString::fromUtf8(c.text)) << c.n;
  }
}

TEST(GprLayoutFaceTestsTest, SingletonRows) {
  const auto seats = [](std::vector<int> rows) {
    std::vector<GprSeat> out;
    for (int row : rows) out.push_back({1, row});
    return out;
  };
  struct Case {
    const char* name;
    std::vector<int> rows;
    std::vector<std::size_t> expected;
  };
  for (const Case& c : {Case{"seven faces, two alone", {1, 1, 1, 1, 1, 2, 3}, {5, 6}},
                        Case{"seven faces, three alone", {1, 1, 1, 1, 2, 3, 4}, {}},
                        Case{"every row alone", {1, 2, 3}, {}},
                        Case{"too few left", {1, 1, 1, 2}, {}},
                        Case{"one seat", {1}, {}}}) {
    EXPECT_EQ(gprLocalIndicesOnSingletonGridRows(seats(c.rows)), c.expected) << c.name;
  }
}

TEST(GprLayoutFaceTestsTest, SpatialOutliers) {
  std::vector<GprLayoutPoint> five;
  for (int i = 0; i < 4; ++i) five.push_back(face(100 + 60 * i, 100));
  five.push_back(face(9000, 9000));
  EXPECT_TRUE(gprLocalIndicesOfExtremeSpatialOutlierFaces(five).empty()) << "five points";

  std::vector<GprLayoutPoint> crowd;
  for (int i = 0; i < 8; ++i) crowd.push_back(face(100 + 25 * i, 100));  // second-nearest: 1 face height
  crowd.push_back(face(100 + 25 * 7 + 1000, 100));                         // 20 face heights away
  EXPECT_EQ(gprLocalIndicesOfExtremeSpatialOutlierFaces(crowd), (std::vector<std::size_t>{8}));

  // Beyond six face heights, but the others stand so far apart that 12 × their median is further still.
  std::vector<GprLayoutPoint> sparse;
  for (int i = 0; i < 8; ++i) sparse.push_back(face(100 + 150 * i, 100));
  sparse.push_back(face(100 + 150 * 7 + 300, 100));
  EXPECT_TRUE(gprLocalIndicesOfExtremeSpatialOutlierFaces(sparse).empty());
}

TEST(GprLayoutFaceTestsTest, ABoxOverlappingARecycledOneByExactlyFortyFivePercentIsSuppressed) {
  const std::vector<QRectF> recycled = {QRectF(0, 0, 20, 1)};
  EXPECT_TRUE(gprGroupFaceBoxSuppressedByList(recycled, QRectF(0, 0, 9, 1)));    // 9 / 20
  EXPECT_FALSE(gprGroupFaceBoxSuppressedByList(recycled, QRectF(0, 0, 8.9, 1)));
  EXPECT_FALSE(gprGroupFaceBoxSuppressedByList(recycled, QRectF(0, 0, 0, 1)));
}

TEST(GprLayoutRefinementTest, WindowSizes) {
  struct Case {
    std::size_t n;
    std::size_t neighborhood;
    std::size_t wideBand;
  };
  for (const Case& c : {Case{9, 5, 4}, Case{244, 5, 4}, Case{256, 6, 4}, Case{300, 7, 5}, Case{400, 9, 7},
                        Case{1000, 13, 10}, Case{3000, 13, 10}}) {
    EXPECT_EQ(gpr_grid::neighborhoodHalfWindow(c.n), c.neighborhood) << c.n;
    EXPECT_EQ(gpr_grid::wideBandHalfWindow(c.n), c.wideBand) << c.n;
  }
}

TEST(GprLayoutRefinementTest, SmallGroupsSkipTheRefinementsThatNeedMoreFaces) {
  const auto points = [](std::vector<double> cys) {
    std::vector<GprLayoutPoint> out;
    for (std::size_t i = 0; i < cys.size(); ++i) out.push_back(face(100 + 60 * static_cast<double>(i), cys[i]));
    return out;
  };
  // The first face is labelled with the row it does not stand in.
  const std::vector<GprLayoutPoint> three = points({100, 100, 165});
  const std::vector<GprLayoutPoint> four = points({100, 100, 165, 165});
  EXPECT_EQ(gpr_grid::snapAdjacentRowMedians(three, {2, 1, 2}, kFace), (GprRowLabels{2, 1, 2}));
  EXPECT_EQ(gpr_grid::snapAdjacentRowMedians(four, {2, 1, 2, 2}, kFace), (GprRowLabels{1, 1, 2, 2}));

  const std::vector<GprLayoutPoint> eight = points({100, 165, 100, 165, 100, 165, 100, 165});
  const GprRowLabels misplaced = {1, 1, 2, 1, 2, 1, 2, 1};
  EXPECT_EQ(gpr_grid::refineRowsByCxNeighborhood(eight, misplaced, kFace), misplaced);
  EXPECT_EQ(gpr_grid::refineWideRowsByCxBand(eight, misplaced, kFace), misplaced);
  const std::vector<GprLayoutPoint> five(eight.begin(), eight.begin() + 5);
  const GprRowLabels fiveMisplaced(misplaced.begin(), misplaced.begin() + 5);
  EXPECT_EQ(gpr_grid::refineRowsByHorizontalGaps(five, fiveMisplaced, kFace), fiveMisplaced);
}

}  // namespace
}  // namespace gpr_seat_test
