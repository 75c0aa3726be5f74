// The preview's layout maths: original sizes, mirrors and turns, the crop clip, the zoom label, and the
// viewport's fit, zooms and resize.
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouch/page/preview/pr_preview_geometry.h"
#include "portrait_retouch/page/preview/pr_preview_viewport.h"

namespace {

// The longer side is limited to 2000 device pixels, then divided by the display's ratio: 6000 ×
// 4000 at ratio 2 becomes 2000 × 1333.3 and then 1000 × 666.7. Smaller photos are not enlarged,
// and a zero side stays zero.
TEST(PrPreviewGeometryTest, OriginalsAreLaidOutAtTheEnginePicturesSize) {
  struct Case {
    int width, height;
    double ratio;
    QSizeF expected;
  };
  const std::vector<Case> cases = {
      {6000, 4000, 2, QSizeF(1000, 2000.0 / 3)},
      {1200, 800, 2, QSizeF(600, 400)},
      {4000, 6000, 1, QSizeF(4000.0 / 3, 2000)},
      {2000, 10, 1, QSizeF(2000, 10)},
      {0, 500, 1, QSizeF(0, 500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const QSizeF size = prPreviewSizeFromOriginal(c.width, c.height, c.ratio);
    EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
  }
}

// Quarter turns change the box, so 400 × 200 becomes 200 × 400, and the transform moves the
// content back to the box's origin. One clockwise turn puts the top-left corner at (200, 0), the
// top right of the turned box.
TEST(PrPreviewGeometryTest, TurnsAndMirrorsMapTheContentIntoTheTurnedBox) {
  const QSizeF content(400, 200);
  const PrTurnedContent minusOne = applyPrFlipRotateTransform(content, false, false, -1, 0);
  EXPECT_EQ(minusOne.size, QSizeF(200, 400));
  EXPECT_EQ(minusOne.transform.map(QPointF(0, 0)), QPointF(0, 400)) << "three clockwise turns put top-left low";
  const PrTurnedContent once = applyPrFlipRotateTransform(content, false, false, 1, 0);
  EXPECT_EQ(once.transform.map(QPointF(0, 0)), QPointF(200, 0));
  const PrTurnedContent mirrored = applyPrFlipRotateTransform(content, true, false, 0, 0);
  EXPECT_EQ(mirrored.size, content);
  EXPECT_EQ(mirrored.transform.map(QPointF(0, 0)), QPointF(400, 0));
  const PrTurnedContent tilted = applyPrFlipRotateTransform(content, false, false, 0, 90);
  EXPECT_EQ(tilted.size, content) << "the angle leaves the layout size alone";
  // The free angle turns about the centre, so (200, 100) stays where it is.
  EXPECT_NEAR(tilted.transform.map(QPointF(200, 100)).x(), 200, 1e-9);
}

// The crop values are fractions of the turned content: (0.6 − 0.1) × 1000 gives the width 500, and
// 0.2 × 800 gives the top 160.
TEST(PrPreviewGeometryTest, TheCropClipsTheTurnedContent) {
  const auto clip = prCropClip(QSizeF(1000, 800), PrCropValues{.left = 0.1, .top = 0.2, .right = 0.6, .bottom = 0.7});
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->size.width(), 500, 1e-9);
  EXPECT_NEAR(clip->size.height(), 400, 1e-9);
  EXPECT_NEAR(clip->origin.x(), 100, 1e-9);
  EXPECT_NEAR(clip->origin.y(), 160, 1e-9);
  // A mirror alone leaves the crop rectangle at its defaults, and then no clip is returned.
  EXPECT_FALSE(prCropClip(QSizeF(1000, 800), PrCropValues{.flipH = true}));
}

// 0.125 is exact in binary, so 12.5 is a true half and tests the rounding direction without
// floating-point noise.
TEST(PrPreviewGeometryTest, TheZoomLabelRoundsHalvesUp) {
  EXPECT_EQ(prZoomLabel(0.125), QStringLiteral("13%"));
  EXPECT_EQ(prZoomLabel(1.0), QStringLiteral("100%"));
  EXPECT_EQ(prZoomLabel(0.2537), QStringLiteral("25%"));
}

TEST(PrPreviewViewportTest, ARefitFitsAndCentresAndFollowsTheViewport) {
  PrPreviewViewport viewport;
  viewport.requestRefit();
  viewport.layout(QSizeF(800, 600), std::nullopt);
  EXPECT_TRUE(viewport.refitPending()) << "a refit waits for content";
  viewport.layout(QSizeF(800, 600), QSizeF(400, 200));
  // The smaller of 800 / 400 and 600 / 200 wins. At scale 2 the content is 400 high, which leaves
  // 100 above and below it.
  EXPECT_DOUBLE_EQ(viewport.scale(), 2.0);
  EXPECT_EQ(viewport.offset(), QPointF(0, 100));
  // No new refit is requested: while the fit is on, a changed viewport alone fits the content
  // again.
  viewport.layout(QSizeF(400, 600), QSizeF(400, 200));
  EXPECT_DOUBLE_EQ(viewport.scale(), 1.0);
}

TEST(PrPreviewViewportTest, APinchOfCumulativeScalesStepsByDampedFactors) {
  PrPreviewViewport viewport;
  viewport.layout(QSizeF(1000, 1000), QSizeF(1000, 1000));
  viewport.panZoomStart();
  std::vector<double> scales;
  // The gesture reports its scale since the start, so each step is the ratio to the previous
  // report: 1.1 / 1.0 and 1.21 / 1.1 are both 1.1. A fifth of the excess is applied, which makes
  // 1.02 per step.
  for (double cumulative : {1.0, 1.1, 1.21}) {
    viewport.panZoomUpdate(QPointF(500, 500), QPointF(0, 0), cumulative);
    scales.push_back(viewport.scale());
  }
  EXPECT_DOUBLE_EQ(scales[0], 1.0);
  EXPECT_NEAR(scales[1], 1.02, 1e-9);
  EXPECT_NEAR(scales[2], 1.02 * 1.02, 1e-9);
  EXPECT_FALSE(viewport.autoFit());
}

// A delta of 1000 shrinks the picture by no more than a factor of 0.9. Keeping the content under x
// = 250 in place then needs the offset 250 − 250 × 0.9 = 25.
TEST(PrPreviewViewportTest, AWheelStepIsClampedAndKeepsThePointUnderThePointer) {
  PrPreviewViewport viewport;
  viewport.layout(QSizeF(1000, 1000), QSizeF(1000, 1000));
  viewport.wheelZoom(QPointF(250, 250), 1000);
  EXPECT_NEAR(viewport.scale(), 0.9, 1e-9);
  EXPECT_NEAR(viewport.offset().x(), 25, 1e-9);
}

TEST(PrPreviewViewportTest, AResizeAfterAManualZoomKeepsTheCentre) {
  PrPreviewViewport viewport;
  viewport.layout(QSizeF(1000, 500), QSizeF(1000, 500));
  viewport.selectScale(200);
  EXPECT_DOUBLE_EQ(viewport.scale(), 2.0);
  const QPointF centreContent = (QPointF(500, 250) - viewport.offset()) / viewport.scale();
  // Halving the view halves the manual scale as well, from 2 to 1, so the same part of the picture
  // remains in sight around the same centre.
  viewport.layout(QSizeF(500, 250), QSizeF(1000, 500));
  EXPECT_DOUBLE_EQ(viewport.scale(), 1.0);
  const QPointF after = (QPointF(250, 125) - viewport.offset()) / viewport.scale();
  EXPECT_NEAR(after.x(), centreContent.x(), 1e-9);
  EXPECT_NEAR(after.y(), centreContent.y(), 1e-9);
  // Zero stands for the fit entry. It only turns the fit on and leaves a refit pending, which the
  // next layout carries out.
  viewport.selectScale(0);
  EXPECT_TRUE(viewport.autoFit());
  EXPECT_TRUE(viewport.refitPending());
}

}  // namespace
