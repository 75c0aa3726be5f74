// The brush cursor: hairlines and crosshair at any zoom, the hardness guide, the source marker.
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/preview/ogp_clone_stamp_cursor.h"

namespace {

OgpCloneStampCursorInputs ogpTestCursor() {
  OgpCloneStampCursorInputs inputs;
  inputs.content = QSizeF(200, 100);
  inputs.zoom = 1;
  inputs.cursor = QPointF(100, 50);
  inputs.brushRadius = 20;
  inputs.hardness = 0.5;
  return inputs;
}

TEST(OgpCloneStampCursorTest, LinesStayAboutOneScreenPixelWithinTheirLimits) {
  struct Case {
    double zoom, hairline, halfLength;
  };
  const std::vector<Case> cases{{4, 0.5, 4}, {0.05, 20, 80}, {1, 1, 7}, {0.5, 2, 14}, {0, 1, 7}, {-2, 1, 7},
                                {0.001, 80, 80}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ogpCursorHairline(c.zoom), c.hairline) << c.zoom;
    EXPECT_DOUBLE_EQ(ogpCursorCrosshairHalfLength(c.zoom), c.halfLength) << c.zoom;
  }
}

TEST(OgpCloneStampCursorTest, TheHardnessGuideIsLeftOutWhenHardOrThinnerThanAHairline) {
  struct Case {
    double hardness, radius, zoom;
    std::optional<double> guide;
  };
  const std::vector<Case> cases{
      {0.5, 20, 1, 10}, {0.99, 20, 1, std::nullopt}, {1, 20, 1, std::nullopt}, {0.98, 20, 1, 19.6},
      {0.1, 5, 1, std::nullopt},  // 0.5 is within the hairline of 1
      {0.1, 5, 4, std::nullopt},  // at 4× the hairline is 0.5: the guide is not above it
      {0.2, 5, 4, 1},
      {0, 20, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    OgpCloneStampCursorInputs inputs = ogpTestCursor();
    inputs.hardness = c.hardness;
    inputs.brushRadius = c.radius;
    inputs.zoom = c.zoom;
    const std::optional<double> guide = ogpCloneStampCursorShapes(inputs).hardnessGuideRadius;
    EXPECT_EQ(guide.has_value(), c.guide.has_value()) << c.hardness << " " << c.radius;
    if (guide && c.guide) {
      EXPECT_DOUBLE_EQ(*guide, *c.guide);
    }
  }
}

TEST(OgpCloneStampCursorTest, TheRingFollowsTheCursorInsideThePhotoOnly) {
  OgpCloneStampCursorInputs inputs = ogpTestCursor();
  OgpCloneStampCursorShapes shapes = ogpCloneStampCursorShapes(inputs);
  ASSERT_TRUE(shapes.ringRadius.has_value());
  EXPECT_DOUBLE_EQ(*shapes.ringRadius, 20);
  EXPECT_EQ(shapes.ringCentre, QPointF(100, 50));
  inputs.cursor = QPointF(200, 100);  // the edge counts as inside
  EXPECT_TRUE(ogpCloneStampCursorShapes(inputs).ringRadius.has_value());
  inputs.cursor = QPointF(201, 50);
  EXPECT_FALSE(ogpCloneStampCursorShapes(inputs).ringRadius.has_value());
  inputs.cursor.reset();
  EXPECT_FALSE(ogpCloneStampCursorShapes(inputs).ringRadius.has_value());
  inputs.cursor = QPointF(10, 10);
  inputs.brushRadius = 0.1;
  EXPECT_DOUBLE_EQ(*ogpCloneStampCursorShapes(inputs).ringRadius, 0.5);
}

TEST(OgpCloneStampCursorTest, TheSourceMarkerFollowsTheCursorAtTheCloneOffsetWhileDrawing) {
  OgpCloneStampCursorInputs inputs = ogpTestCursor();
  inputs.cloneSource = QPointF(40, 30);
  EXPECT_EQ(ogpCloneStampCursorShapes(inputs).crosshair, QPointF(40, 30));
  inputs.livePoints = {{90, 50}, {95, 50}};
  EXPECT_EQ(ogpCloneStampCursorShapes(inputs).crosshair, QPointF(50, 30));
  // The offset puts the marker outside the photo: the cross goes, the ring stays under the pointer.
  inputs.cloneSource = QPointF(10, 30);
  inputs.cursor = QPointF(60, 50);
  const OgpCloneStampCursorShapes shapes = ogpCloneStampCursorShapes(inputs);
  EXPECT_FALSE(shapes.crosshair.has_value());
  EXPECT_EQ(shapes.ringCentre, QPointF(60, 50));
  // Without a cursor the marker stays at the source, and shows even though no ring is drawn.
  inputs.cursor.reset();
  EXPECT_EQ(ogpCloneStampCursorShapes(inputs).crosshair, QPointF(10, 30));
}

TEST(OgpCloneStampCursorTest, TheRingIsDrawnWhiteOverADarkShadowAndNothingElseIsTouched) {
  QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(qRgb(128, 128, 128));
  OgpCloneStampCursorInputs inputs = ogpTestCursor();
  inputs.zoom = 0.5;  // a two-pixel hairline
  inputs.hardness = 1;
  {
    QPainter painter(&canvas);
    ogpPaintCloneStampCursor(painter, inputs);
  }
  EXPECT_GT(qRed(canvas.pixel(120, 50)), 200);  // on the ring
  EXPECT_EQ(canvas.pixel(100, 50), qRgb(128, 128, 128));
  EXPECT_EQ(canvas.pixel(110, 50), qRgb(128, 128, 128));  // no guide for a hard brush
  EXPECT_EQ(canvas.pixel(150, 50), qRgb(128, 128, 128));
}

}  // namespace
