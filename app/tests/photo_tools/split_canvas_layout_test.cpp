// The image split canvas's geometry without a screen: the display size, which transform is in effect, the
// pan clamp, and where the rulers and their corner go as the photo is fitted, zoomed and panned.
#include <gtest/gtest.h>

#include "photo_tools/page/split_canvas_layout.h"

namespace {

ZoomableViewportTransform reported(double scale, QPointF offset, QSizeF viewport, QSizeF content) {
  ZoomableViewportTransform transform;
  transform.scale = scale;
  transform.offset = offset;
  transform.viewportSize = viewport;
  transform.contentSize = content;
  return transform;
}

TEST(SplitCanvasLayoutTest, NothingOnACanvasBelowOnePixelOrWithoutAPhoto) {
  EXPECT_FALSE(splitCanvasLayout({0.5, 400}, {100, 100}, std::nullopt));
  EXPECT_FALSE(splitCanvasLayout({400, 0}, {100, 100}, std::nullopt));
  EXPECT_FALSE(splitCanvasLayout({400, 400}, {}, std::nullopt));
  // A canvas thinner than the ruler bands still has a viewport of one unit.
  const auto thin = splitCanvasLayout({20, 400}, {100, 100}, std::nullopt);
  ASSERT_TRUE(thin);
  EXPECT_EQ(thin->viewport, QSizeF(1, 370));
}

struct FitCase {
  const char* name;
  QSize image;
  QSizeF display;
  QRectF topRuler;
  QRectF leftRuler;
};

class SplitCanvasFitTest : public testing::TestWithParam<FitCase> {};

// A 1030 × 630 canvas: the viewport is 1000 × 600 at (30, 30).
TEST_P(SplitCanvasFitTest, FittedPhotoHasItsRulersOnItsEdges) {
  const FitCase& c = GetParam();
  const auto layout = splitCanvasLayout({1030, 630}, c.image, std::nullopt);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->viewport, QSizeF(1000, 600));
  EXPECT_EQ(layout->display, c.display);
  EXPECT_DOUBLE_EQ(layout->scale, 1) << "the display size is the fit";
  EXPECT_EQ(layout->topRuler, c.topRuler);
  EXPECT_EQ(layout->leftRuler, c.leftRuler);
  EXPECT_EQ(layout->corner, QRectF(layout->offset, QSizeF(30, 30)));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SplitCanvasFitTest,
    testing::Values(
        // Wide: full width; the top ruler floats 100 down, the left ruler lies at the canvas's edge.
        FitCase{"Wide", {2000, 800}, {1000, 400}, {30, 100, 1000, 30}, {0, 130, 30, 400}},
        // Tall: full height; the left ruler floats beside it.
        FitCase{"Tall", {300, 600}, {300, 600}, {380, 0, 300, 30}, {350, 30, 30, 600}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(SplitCanvasLayoutTest, TransformCountsWhileItMatchesTheLayoutWithinOne) {
  const QSizeF viewport(1000, 600);
  const QSizeF display(1000, 400);
  const auto zoomed = reported(2, {-300, -250}, {1000.6, 599.2}, {999.5, 400.8});
  EXPECT_TRUE(splitTransformMatchesLayout(zoomed, display, viewport));
  const auto layout = splitCanvasLayout({1030, 630}, {2000, 800}, zoomed);
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->scale, 2);
  EXPECT_EQ(layout->offset, QPointF(-300, -250));
  // A viewport 2 wider is another layout: the fit stands.
  const auto stale = reported(2, {-300, -250}, {1002, 600}, display);
  EXPECT_FALSE(splitTransformMatchesLayout(stale, display, viewport));
  EXPECT_FALSE(splitTransformMatchesLayout(std::nullopt, display, viewport));
  EXPECT_DOUBLE_EQ(splitCanvasLayout({1030, 630}, {2000, 800}, stale)->scale, 1);
}

TEST(SplitCanvasLayoutTest, PanIsKeptWithinTheSlackOnEachAxis) {
  // Content 1000 × 400 at 2 in 1000 × 600: slack -1000 across, -200 down.
  EXPECT_EQ(splitClampPan({50, -500}, {1000, 600}, {1000, 400}, 2), QPointF(0, -200));
  EXPECT_EQ(splitClampPan({-1200, 10}, {1000, 600}, {1000, 400}, 2), QPointF(-1000, 0));
  // Smaller content: between 0 and the positive slack.
  EXPECT_EQ(splitClampPan({-5, 300}, {1000, 600}, {1000, 400}, 0.5), QPointF(0, 300));
}

struct PanCase {
  const char* name;
  QPointF offset;      // of a 2000 × 800 photo shown at 2 (content 1000 × 400 → 2000 × 800 on screen)
  QRectF topRuler;
  std::pair<int, int> columns;
};

class SplitCanvasPanTest : public testing::TestWithParam<PanCase> {};

TEST_P(SplitCanvasPanTest, TopRulerIsCutThenJumpsToTheTopBand) {
  const PanCase& c = GetParam();
  const QSizeF viewport(1000, 600);
  const auto layout = splitCanvasLayout({1030, 630}, {2000, 800}, reported(2, c.offset, viewport, {1000, 400}));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->topRuler, c.topRuler);
  EXPECT_EQ(splitRulerRanges(*layout, {2000, 800}).first, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, SplitCanvasPanTest,
    testing::Values(
        // The photo's top edge 10 below the canvas's top: the ruler is the 10 left of its band, cut to the
        // canvas's width.
        PanCase{"Cut", {-500, -20}, {0, 0, 1030, 10}, {500, 1500}},
        // Further up: the ruler holds the canvas's top band over the columns in view.
        PanCase{"TopBand", {-500, -300}, {0, 0, 1030, 30}, {500, 1500}},
        // Panned to the right end: the photo's right part is in view.
        PanCase{"RightEnd", {-1000, -300}, {0, 0, 1030, 30}, {1000, 2000}},
        // Panned only a little: the photo's left edge in view, the ruler starting right of it.
        PanCase{"LeftPart", {200, -300}, {230, 0, 800, 30}, {0, 800}}),
    [](const testing::TestParamInfo<PanCase>& info) { return std::string(info.param.name); });

}  // namespace
