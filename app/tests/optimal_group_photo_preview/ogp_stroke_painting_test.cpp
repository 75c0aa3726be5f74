// Clone, eraser and blur strokes drawn onto small generated pictures.
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "ogp_preview_test_images.h"
#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"
#include "optimal_group_photo/service/strokes/ogp_stroke_painting.h"

namespace {

// Red is the canvas and blue the picture that a stroke copies from or brings back, so a single
// pixel tells whether the stroke reached it.
constexpr QRgb kOgpTestRed = qRgb(220, 30, 30);
constexpr QRgb kOgpTestBlue = qRgb(20, 40, 230);
// Canvases have this size too, so one content unit is one canvas pixel and the coordinates in the
// tests can be read as pixels.
const QSizeF kOgpTestContent(60, 40);

// A canvas of the content size filled with one colour, drawn on by `draw`.
template <typename Draw>
QImage ogpTestPaint(QImage canvas, Draw draw) {
  // `canvas` is the caller's image by value, so the original stays as it was for comparisons. The
  // painter has to end before the return, which moves the image away while the painter would still
  // be drawing on it.
  QPainter painter(&canvas);
  draw(painter);
  painter.end();
  return canvas;
}

TEST(OgpStrokePaintingTest, BoundsAreTheDabSquaresInWholePixelsClippedToTheContent) {
  // The squares reach from 10 − 4 = 6 to 20 + 4 = 24 across and from 6 to 14 down, hence 18 × 8.
  // In the next case 8.5 to 12.5 is widened outwards to 8 to 13, and in the third −3 to 7 is cut
  // at the content's edge to 0 to 7.
  EXPECT_EQ(ogpStrokeBounds({{10, 10}, {20, 10}}, 4, kOgpTestContent), QRect(6, 6, 18, 8));
  EXPECT_EQ(ogpStrokeBounds({{10.5, 10.5}}, 2, kOgpTestContent), QRect(8, 8, 5, 5));
  EXPECT_EQ(ogpStrokeBounds({{2, 38}}, 5, kOgpTestContent), QRect(0, 33, 7, 7));
  // A stroke wholly outside, a radius of 0 and a list without points all give an empty rectangle.
  EXPECT_TRUE(ogpStrokeBounds({{-20, -20}}, 5, kOgpTestContent).isEmpty());
  EXPECT_TRUE(ogpStrokeBounds({{10, 10}}, 0, kOgpTestContent).isEmpty());
  EXPECT_TRUE(ogpStrokeBounds({}, 5, kOgpTestContent).isEmpty());
}

TEST(OgpStrokePaintingTest, OverlappingDabsCombineTheirCoverageAsLighten) {
  QImage mask(20, 10, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  const QImage stamp = ogpDecodeBrushStamp(4, 0);
  mask = ogpTestPaint(mask, [&](QPainter& p) { ogpPaintBrushMask(p, {{5.5, 5.5}, {9.5, 5.5}}, stamp); });
  // Halfway between the dabs each covers a = 0.5, together a + a − a × a.
  const int one = qAlpha(stamp.pixel(6, 4));
  // The expected value below rests on this coverage: 2 × 128 − 128 × 128 / 255 is about 192.
  // Taking the maximum would give 128 and adding up to the limit 255, so the check tells the three
  // apart.
  ASSERT_EQ(one, 128);
  EXPECT_NEAR(qAlpha(mask.pixel(7, 5)), 2 * one - one * one / 255.0, 1);
  EXPECT_EQ(qAlpha(mask.pixel(5, 5)), 255);
  EXPECT_EQ(qAlpha(mask.pixel(15, 5)), 0);
}

// The source point belongs to the stroke's first point, which fixes one offset for the whole
// stroke: (10, 12) − (30, 20) = (−20, −8). Pixel (30, 17) therefore shows source pixel (10, 9).
// Every gradient pixel has its own colour, so an offset wrong by one pixel shows.
TEST(OgpStrokePaintingTest, ACloneStrokeCopiesFromTheSourceOffset) {
  const QImage source = ogpTestGradient(60, 40);
  const QImage stamp = ogpDecodeBrushStamp(4, 1);
  const QImage out = ogpTestPaint(ogpTestSolid(60, 40, kOgpTestRed), [&](QPainter& p) {
    ogpPaintCloneStroke(p, source, {{30, 20}, {40, 20}}, {10, 12}, stamp, kOgpTestContent, 4, 1);
  });
  for (int x : {29, 33, 36, 40}) EXPECT_EQ(out.pixel(x, 20), source.pixel(x - 20, 12)) << x;
  EXPECT_EQ(out.pixel(30, 17), source.pixel(10, 9));
  EXPECT_EQ(out.pixel(30, 26), kOgpTestRed);  // outside the brush
  EXPECT_EQ(out.pixel(50, 20), kOgpTestRed);
}

TEST(OgpStrokePaintingTest, ACloneStrokeBlendsWithItsOpacity) {
  const QImage stamp = ogpDecodeBrushStamp(4, 1);
  const QImage out = ogpTestPaint(ogpTestSolid(60, 40, qRgb(0, 0, 0)), [&](QPainter& p) {
    ogpPaintCloneStroke(p, ogpTestSolid(60, 40, qRgb(200, 200, 200)), {{20, 20}, {24, 20}}, {20, 20}, stamp,
                        kOgpTestContent, 4, 0.5);
  });
  // Pixel 22 lies under the dabs of both points. Opacity applied dab by dab would give 100 and
  // then 150, so a value near 100 shows that it is applied once to the whole stroke.
  EXPECT_LE(ogpTestPixelDistance(out.pixel(22, 20), qRgb(100, 100, 100)), 1);
}

TEST(OgpStrokePaintingTest, ACloneSourceThatRunsOutOfThePhotoCopiesNothingThere) {
  // The source point lies at the photo's left edge: left of it there is no photo to copy from.
  const QImage stamp = ogpDecodeBrushStamp(4, 1);
  const QImage out = ogpTestPaint(ogpTestSolid(60, 40, kOgpTestRed), [&](QPainter& p) {
    ogpPaintCloneStroke(p, ogpTestSolid(60, 40, kOgpTestBlue), {{30, 20}, {31, 20}}, {0, 20}, stamp,
                        kOgpTestContent, 4, 1);
  });
  // The offset is −30: pixel 28 would read x −2, outside the photo, and keeps the canvas colour,
  // while pixel 32 reads x 2.
  EXPECT_EQ(out.pixel(28, 20), kOgpTestRed);
  EXPECT_EQ(out.pixel(32, 20), kOgpTestBlue);
}

TEST(OgpStrokePaintingTest, AnEraserStrokeBringsBackTheBaseExceptInsideItsRegions) {
  const QImage stamp = ogpDecodeBrushStamp(5, 1);
  const std::vector<OgpEraserProtectionRegion> regions{
      {1, OgpEraserProtectionShape::rect, QRectF(14, 14, 6, 12)},
      {2, OgpEraserProtectionShape::ellipse, QRectF(30, 16, 20, 8)},
  };
  const QImage out = ogpTestPaint(ogpTestSolid(60, 40, kOgpTestRed), [&](QPainter& p) {
    // The base is half the content's size in each direction and has to be stretched over it;
    // otherwise the stroke's right half would find no base.
    ogpPaintEraserStroke(p, ogpTestSolid(30, 20, kOgpTestBlue), {{5, 20}, {55, 20}}, stamp, regions, kOgpTestContent,
                         5, 1);
  });
  struct Case {
    QPoint at;
    QRgb colour;
    const char* label;
  };
  // The brush covers about y 15 to 25 along the whole line. Pixel (30, 16) is under it and in the
  // corner of the ellipse's box, so it is erased only if the region is tested as an ellipse and
  // not as its box.
  const std::vector<Case> cases{
      {{8, 20}, kOgpTestBlue, "erased"},
      {{16, 20}, kOgpTestRed, "inside the rectangle"},
      {{24, 20}, kOgpTestBlue, "between the regions"},
      {{40, 20}, kOgpTestRed, "inside the ellipse"},
      {{30, 16}, kOgpTestBlue, "in the ellipse's box, outside the ellipse"},
      {{30, 32}, kOgpTestRed, "outside the brush"},
  };
  for (const Case& c : cases) EXPECT_EQ(out.pixel(c.at), c.colour) << c.label;
}

TEST(OgpStrokePaintingTest, StrokesWithoutWhatTheyNeedDrawNothing) {
  const QImage canvas = ogpTestSolid(60, 40, kOgpTestRed);
  const QImage stamp = ogpDecodeBrushStamp(4, 1);
  OgpRetouchStroke eraser;
  eraser.kind = kOgpStrokeKindEraser;
  eraser.points = {10, 10, 20, 10};
  eraser.brushRadius = 4;
  OgpRetouchStroke clone = eraser;
  clone.kind = 7;  // unknown kinds are clone strokes
  OgpRetouchStroke offCanvas = clone;
  offCanvas.points = {-30, -30, -20, -30};
  // The first image is what a clone stroke copies from and the third is the eraser's base, so
  // `noBase` is enough for a clone but not for an eraser.
  const OgpRetouchImages noBase{ogpTestSolid(60, 40, kOgpTestBlue), {}, {}};
  // The three cases are an eraser without its base, a clone without its source image, and a clone
  // that has its image but whose dabs all lie outside the content.
  for (const auto& [stroke, images] : std::vector<std::pair<OgpRetouchStroke, OgpRetouchImages>>{
           {eraser, noBase}, {clone, OgpRetouchImages{}}, {offCanvas, noBase}}) {
    const QImage out = ogpTestPaint(canvas, [&](QPainter& p) {
      ogpPaintRetouchStroke(p, stroke, images, stamp, kOgpTestContent, {});
    });
    EXPECT_EQ(out, canvas) << "kind " << stroke.kind;
  }
  // The same unknown kind with its image is drawn as a clone stroke.
  const QImage cloned = ogpTestPaint(canvas, [&](QPainter& p) {
    ogpPaintRetouchStroke(p, clone, noBase, stamp, kOgpTestContent, {});
  });
  // Pixel 15 is further than the radius of 4 from both given points, so it is reached only by dabs
  // placed between them.
  EXPECT_EQ(cloned.pixel(15, 10), kOgpTestBlue);
}

TEST(OgpStrokePaintingTest, EraserDabsAreTakenAsTheyAre) {
  OgpRetouchStroke dabs;
  dabs.kind = kOgpStrokeKindEraserDabs;
  dabs.points = {10, 20, 40, 20};  // far apart: no dab is placed between them
  dabs.brushRadius = 3;
  const QImage out = ogpTestPaint(ogpTestSolid(60, 40, kOgpTestRed), [&](QPainter& p) {
    ogpPaintRetouchStroke(p, dabs, {ogpTestSolid(60, 40, kOgpTestBlue), {}, ogpTestSolid(60, 40, kOgpTestBlue)},
                          ogpDecodeBrushStamp(3, 1), kOgpTestContent, {});
  });
  EXPECT_EQ(out.pixel(10, 20), kOgpTestBlue);
  EXPECT_EQ(out.pixel(40, 20), kOgpTestBlue);
  // Pixel 25 is 15 away from either dab with a radius of 3. An ordinary eraser stroke through the
  // same points would have filled the line and turned it blue.
  EXPECT_EQ(out.pixel(25, 20), kOgpTestRed);
}

// A blur stroke over a checkerboard that the canvas already shows.
QImage ogpTestBlurred(double strength) {
  // The same picture is the canvas and the image to blur, and the committed picture is empty, so
  // any change in the result comes from the blur alone.
  const QImage photo = ogpTestChecker(60, 40, 3);
  return ogpTestPaint(photo, [&](QPainter& p) {
    ogpPaintBlurStroke(p, photo, {{20, 20}, {30, 20}}, ogpDecodeBrushStamp(8, 1), QImage(), kOgpTestContent, 8,
                       strength);
  });
}

TEST(OgpStrokePaintingTest, BlurStrengthZeroChangesNothing) {
  EXPECT_LE(ogpTestImageDistance(ogpTestBlurred(0), ogpTestChecker(60, 40, 3)), 1);
}

TEST(OgpStrokePaintingTest, FullBlurStrengthGivesTheBlurredCompositeUnderTheBrush) {
  const QImage out = ogpTestBlurred(1);
  // These are the dabs placed along the stroke from 20 to 30, 4 apart; the last is at 28, not at
  // the stroke's end. The bounds so end at x 36 and not 38.
  const QRect bounds = ogpStrokeBounds({{20, 20}, {24, 20}, {28, 20}}, 8, kOgpTestContent);
  QImage expected = ogpTestChecker(60, 40, 3).copy(bounds);
  // The crop comes before the blur, as in the stroke itself. Blurring the whole picture first
  // would let pixels beyond the bounds weigh in near the crop's edge.
  ogpGaussianBlur(expected, ogpBlurSigmaForStrength(1));
  for (const QPoint at : {QPoint(20, 20), QPoint(25, 22), QPoint(30, 17)})
    EXPECT_LE(ogpTestPixelDistance(out.pixel(at), expected.pixel(at - bounds.topLeft())), 1) << at.x() << "," << at.y();
  EXPECT_EQ(out.pixel(50, 5), ogpTestChecker(60, 40, 3).pixel(50, 5));
  // Half strength lies between the two.
  const QImage half = ogpTestBlurred(0.5);
  // Pixel (21, 20) lies in cell 7 across and 6 down; the sum 13 is odd, so it is white and `sharp`
  // is 255.
  const int sharp = qRed(ogpTestChecker(60, 40, 3).pixel(21, 20));
  const int blurred = qRed(out.pixel(21, 20));
  EXPECT_GT(std::abs(qRed(half.pixel(21, 20)) - sharp), 5);
  EXPECT_GT(std::abs(qRed(half.pixel(21, 20)) - blurred), 5);
}

TEST(OgpStrokePaintingTest, ABlurSoftensTheCommittedPictureOverItsImage) {
  // The committed picture holds a sharp white bar on a black photo; the blur spreads it.
  const QImage photo = ogpTestSolid(60, 40, qRgb(0, 0, 0));
  QImage committed(60, 40, QImage::Format_ARGB32_Premultiplied);
  committed.fill(Qt::transparent);
  committed = ogpTestPaint(committed, [](QPainter& p) { p.fillRect(QRect(24, 10, 2, 20), Qt::white); });
  const QImage canvas = ogpTestPaint(photo, [&](QPainter& p) { p.drawImage(0, 0, committed); });
  const QImage out = ogpTestPaint(canvas, [&](QPainter& p) {
    ogpPaintBlurStroke(p, photo, {{20, 20}, {30, 20}}, ogpDecodeBrushStamp(8, 1), committed, kOgpTestContent, 8, 1);
  });
  // Pixel 23 is just left of the bar, which covers x 24 and 25, and was black. The photo is black
  // throughout, so light can reach this pixel only if the committed picture is blurred together
  // with it.
  EXPECT_GT(qRed(out.pixel(23, 20)), 30);
  EXPECT_LT(qRed(out.pixel(24, 20)), 230);
}

}  // namespace
