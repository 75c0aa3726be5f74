#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_path.h"

namespace engine {
namespace {

using bridge::OgpCloneStampStroke;

TEST(StrokePointsFromFlat, PairsValuesAndDropsATrailingOne) {
  const std::vector<float> five{1, 2, 3, 4, 5};
  EXPECT_EQ(stroke_points_from_flat(five), (std::vector<StrokePoint>{{1, 2}, {3, 4}}));
  EXPECT_TRUE(stroke_points_from_flat(std::vector<float>{7}).empty());
  EXPECT_TRUE(stroke_points_from_flat(std::vector<float>{}).empty());
}

TEST(ResampleStrokePath, PointsHalfTheLengthApartAcrossCornersAndRepeatedPoints) {
  const std::vector<StrokePoint> path{{0, 0}, {10, 0}, {10, 0}, {10, 5}};
  const auto out = resample_stroke_path(path, 3);
  const std::vector<StrokePoint> expected{{0, 0},   {1.5f, 0}, {3, 0},   {4.5f, 0},  {6, 0},  {7.5f, 0},
                                          {9, 0},   {10, 0.5f}, {10, 2}, {10, 3.5f}, {10, 5}};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(out[i].x, expected[i].x, 1e-5);
    EXPECT_NEAR(out[i].y, expected[i].y, 1e-5);
  }
}

TEST(ResampleStrokePath, TheLastPointOnlyWhenOnTheSpacingAndTinySpacingKeepsThePoints) {
  const std::vector<StrokePoint> path{{0, 0}, {5, 0}};
  EXPECT_EQ(resample_stroke_path(path, 4), (std::vector<StrokePoint>{{0, 0}, {2, 0}, {4, 0}}));
  EXPECT_EQ(resample_stroke_path(path, 0), path);
  EXPECT_TRUE(resample_stroke_path(std::vector<StrokePoint>{}, 4).empty());
}

TEST(RescaleStrokes, MultipliesByTheSizeRatiosAndKeepsTheRest) {
  const OgpCloneStampStroke stroke{.points = {10, 20, 30, 40, 5},
                                   .brush_radius = 8,
                                   .source_x = 100,
                                   .source_y = 200,
                                   .opacity = 0.4f,
                                   .hardness = 0.7f,
                                   .kind = 2,
                                   .commit_seq = 17};
  const auto by4 = rescale_strokes(std::vector{stroke}, 4000, 3000, 1000, 750);
  ASSERT_EQ(by4.size(), 1u);
  EXPECT_EQ(by4[0], (OgpCloneStampStroke{.points = {40, 80, 120, 160},
                                         .brush_radius = 32,
                                         .source_x = 400,
                                         .source_y = 800,
                                         .opacity = 0.4f,
                                         .hardness = 0.7f,
                                         .kind = 2,
                                         .commit_seq = 17}));
  // A reference side of 0 leaves its axis alone; the radius takes the mean factor.
  const auto x_only = rescale_strokes(std::vector{stroke}, 4000, 3000, 1000, 0);
  EXPECT_EQ(x_only[0].points, (std::vector<float>{40, 20, 120, 40}));
  EXPECT_FLOAT_EQ(x_only[0].brush_radius, 8 * 2.5f);
  EXPECT_FLOAT_EQ(x_only[0].source_y, 200);
}

struct StampCase {
  float hardness;
  int offset;  // cells right of the centre
  float expected;
};

TEST(BrushStamp, HardnessSetsWhereTheLinearFalloffBegins) {
  // Radius 10: 21 × 21 cells, centre cell 10; a cell k to the right lies k from the centre.
  for (const auto& c : {StampCase{0.99f, 9, 1}, {0.99f, 10, 0}, {1, 0, 1}, {0, 0, 1}, {0, 5, 0.5f},
                        {0, 9, 0.1f}, {0, 10, 0}, {0.5f, 5, 1}, {0.5f, 7, 0.6f}, {0.5f, 10, 0}, {-3, 5, 0.5f},
                        {4, 9, 1}}) {
    SCOPED_TRACE(::testing::Message() << "hardness " << c.hardness << " offset " << c.offset);
    EXPECT_NEAR(brush_stamp_cell(10, c.hardness, 10, 10 + c.offset), c.expected, 1e-6);
  }
}

TEST(BuildPathMask, ASmallRadiusPaintsLikeRadiusOneWithOnlyItsCentreCell) {
  const std::vector<StrokePoint> point{{5.5f, 5.5f}};
  for (float hardness : {0.0f, 0.5f, 1.0f}) {
    const auto mask = build_path_mask(20, 20, point, 0.3f, hardness);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->left, 4);
    EXPECT_EQ(mask->top, 4);
    EXPECT_EQ(mask->width, 4);
    EXPECT_EQ(mask->height, 4);
    for (int y = 4; y < 8; ++y) {
      for (int x = 4; x < 8; ++x) EXPECT_EQ(mask->at(x, y), (x == 5 && y == 5) ? 1.0f : 0.0f) << x << "," << y;
    }
  }
}

TEST(BuildPathMask, OverlappingDabsTakeTheMaximumAndTheRectangleIsClipped) {
  const std::vector<StrokePoint> points{{0, 0}, {1, 0}};
  const auto mask = build_path_mask(10, 10, points, 3, 0);
  ASSERT_TRUE(mask.has_value());
  EXPECT_EQ(mask->left, 0);
  EXPECT_EQ(mask->top, 0);
  EXPECT_EQ(mask->width, 6);   // ceil(1 + 3.5) = 5
  EXPECT_EQ(mask->height, 5);  // ceil(0 + 3.5) = 4
  // An integer point puts pixel (x, y) at its own offset from the point: pixel (2, 1) lies √5 from the first
  // dab and √2 from the second, and takes the larger coverage, not their sum.
  EXPECT_EQ(mask->at(0, 0), 1.0f);
  EXPECT_NEAR(mask->at(2, 1), (3 - std::sqrt(2.0f)) / 3, 1e-6);
  EXPECT_EQ(mask->at(5, 4), 0.0f);
}

TEST(BuildPathMask, NoneForNoPointsAnEmptyCanvasOrAPathOffTheCanvas) {
  const std::vector<StrokePoint> off{{-100, -100}, {-50, -80}};
  const std::vector<StrokePoint> on{{3, 3}};
  EXPECT_FALSE(build_path_mask(20, 20, off, 5, 1).has_value());
  EXPECT_FALSE(build_path_mask(20, 20, std::vector<StrokePoint>{}, 5, 1).has_value());
  EXPECT_FALSE(build_path_mask(0, 20, on, 5, 1).has_value());
  EXPECT_FALSE(build_path_mask(20, 20, on, NAN, 1).has_value());
  const std::vector<StrokePoint> nan_point{{NAN, 3}};
  EXPECT_FALSE(build_path_mask(20, 20, nan_point, 5, 1).has_value());
}

TEST(BuildPathMask, AStampLargerThanTheCanvasGivesTheSameValuesUntabulated) {
  // Radius 50: 101 × 101 cells, more than the 8 × 6 canvas holds, fewer than a 200 × 200 one.
  const std::vector<StrokePoint> point{{3.25f, 2.5f}};
  const auto small = build_path_mask(8, 6, point, 50, 0.3f);
  const auto large = build_path_mask(200, 200, point, 50, 0.3f);
  ASSERT_TRUE(small.has_value());
  ASSERT_TRUE(large.has_value());
  ASSERT_EQ(small->width, 8);
  ASSERT_EQ(small->height, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(small->at(x, y), large->at(x, y)) << x << "," << y;
  }
  EXPECT_GT(small->at(3, 2), 0.99f);
}

TEST(BuildPathMask, AnEnormousRadiusCoversTheCanvasWithoutATable) {
  const std::vector<StrokePoint> point{{10, 10}};
  const auto mask = build_path_mask(30, 20, point, 1e7f, 1);
  ASSERT_TRUE(mask.has_value());
  EXPECT_EQ(mask->width, 30);
  EXPECT_EQ(mask->height, 20);
  for (float v : mask->values) EXPECT_EQ(v, 1.0f);
}

}  // namespace
}  // namespace engine
