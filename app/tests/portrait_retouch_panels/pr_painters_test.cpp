// The panels' painters drawn into images and sampled where each rule shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "portrait_retouch/page/painters/pr_color_wheel_painter.h"
#include "portrait_retouch/page/painters/pr_crop_overlay_painter.h"
#include "portrait_retouch/page/painters/pr_curve_painter.h"
#include "portrait_retouch/page/painters/pr_histogram_painter.h"
#include "portrait_retouch/page/pr_wheel_math.h"

namespace {

// Draws each painter into an in-memory image and reads single pixels at places where a rule
// decides the colour. This helper fills an image with a background, runs the given drawing on it
// and ends the painter before handing the image back. The backgrounds are black or white, so
// untouched pixels can be told from painted ones. Rules that have a function of their own, such as
// the histogram's scale, the handle position and the ring opacity, are also checked directly as
// numbers.
template <typename Paint>
QImage paintInto(QSize size, QColor background, Paint paint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  paint(painter);
  painter.end();
  return image;
}

// Draws the initial state, whose curve is the diagonal from (4, 296) to (296, 4). The 4 px border
// around the square keeps the black fill unless something is drawn over it.
QImage curveCanvas(int channel) {
  PrCurvePaintInput input;
  input.channel = channel;
  input.state = PrAdjustState::initial();
  return paintInto(QSize(300, 300), Qt::black, [&](QPainter& p) { prPaintCurve(p, QSizeF(300, 300), input); });
}

TEST(PrCurvePainterTest, GridLinesSitAtTheQuartersOfTheSquareInFaintWhite) {
  const QImage image = curveCanvas(2);
  const QColor background(0x1A1A1A);
  // White at 8 % over the background with a pen half a pixel wide: 0x1A + (0xFF - 0x1A) * 0.08 / 2.
  const QColor line(0x232323);
  // One level of slack per channel absorbs rounding when the half-transparent line is blended.
  const auto near = [](QColor seen, QColor expected) {
    return std::abs(seen.red() - expected.red()) <= 1 && std::abs(seen.green() - expected.green()) <= 1 &&
           std::abs(seen.blue() - expected.blue()) <= 1;
  };
  // The square runs from 4 to 296: its quarters are 77, 150 and 223. Each line is sampled along its length
  // clear of the diagonal (x + y = 300) and of the other lines, and beside it on both sides.
  for (int at : {77, 150, 223}) {
    for (int along : {12, 40, 110, 190, 270}) {
      EXPECT_TRUE(near(image.pixelColor(at, along), line)) << "vertical " << at << " at " << along << ": "
                                                            << image.pixelColor(at, along).name().toStdString();
      EXPECT_TRUE(near(image.pixelColor(along, at), line)) << "horizontal " << at << " at " << along << ": "
                                                            << image.pixelColor(along, at).name().toStdString();
      // Two pixels to each side must be plain background, so a line that is too wide or shifted
      // fails.
      for (int beside : {at - 2, at + 2}) {
        EXPECT_EQ(image.pixelColor(beside, along), background) << beside << ", " << along;
        EXPECT_EQ(image.pixelColor(along, beside), background) << along << ", " << beside;
      }
    }
  }
  // Row 40 meets the diagonal at x = 260, so these points are clear of it and of the quarter
  // lines.
  for (int x : {40, 60, 100, 200}) EXPECT_EQ(image.pixelColor(x, 40), background) << x;
}

TEST(PrCurvePainterTest, AnEndPointIsDrawnWholeOutsideTheClip) {
  const QImage image = curveCanvas(1);
  // The point at (0, 0) sits at (4, 296); its lower half lies in the inset, outside the plot area.
  EXPECT_NE(image.pixel(4, 298), QColor(Qt::black).rgb());
  EXPECT_NE(image.pixel(1, 296), QColor(Qt::black).rgb());
  // Same row of the inset but 16 px from the point: still black, so only the point itself reaches
  // out of the square.
  EXPECT_EQ(image.pixel(20, 298), QColor(Qt::black).rgb());
}

TEST(PrHistogramPainterTest, ScaleIgnoresTheTwoOuterBinsAtEachEnd) {
  PrSmoothedBins clipped{};
  // Huge counts in the ignored bins would push the scale to a million and flatten the rest of the
  // histogram.
  for (std::size_t i : {0, 1, 254, 255}) clipped[i] = 1e6;
  clipped[100] = 40;
  PrSmoothedBins other{};
  other[200] = 60;
  // The channels share one scale, the larger of the peaks 40 and 60.
  EXPECT_DOUBLE_EQ(prHistogramScale({&clipped, &other}), 60.0);
  EXPECT_DOUBLE_EQ(prHistogramScale({&other, &other}), 60.0);
  EXPECT_DOUBLE_EQ(prHistogramScale({&clipped}), 40.0);
  // Without any bins the scale is 1 rather than 0, so it stays usable as a divisor.
  EXPECT_DOUBLE_EQ(prHistogramScale({}), 1.0);
  PrHistogramData data;
  // Smoothing over five bins leaves the full 100 in bins 102 to 107 and lowers the edges of the
  // block. At a width of 255 px bin 105 is drawn at x = 105 and reaches almost to the top.
  for (int i = 100; i < 110; ++i) data.red[static_cast<std::size_t>(i)] = 100;
  const QImage image = paintInto(QSize(255, 80), Qt::black, [&](QPainter& p) { prPaintHistogram(p, {255, 80}, data); });
  EXPECT_EQ(QColor(image.pixel(105, 3)), QColor(0xCC4444));
  EXPECT_EQ(QColor(image.pixel(60, 40)), QColor(0x111111));
  // A spike becomes a block five bins wide, each bin a fifth of it.
  PrHistogramData spike;
  spike.green[128] = 500;
  const PrSmoothedBins smoothed = prSmoothHistogram(spike.green);
  for (int i = 126; i <= 130; ++i) EXPECT_DOUBLE_EQ(smoothed[static_cast<std::size_t>(i)], 100.0) << i;
  EXPECT_DOUBLE_EQ(smoothed[125], 0.0);
}

TEST(PrHistogramPainterTest, EqualChannelsBlendTowardsWhite) {
  PrHistogramData grey;
  for (std::size_t i = 0; i < 256; ++i) grey.red[i] = grey.green[i] = grey.blue[i] = 10;
  const QImage image = paintInto(QSize(255, 80), Qt::black, [&](QPainter& p) { prPaintHistogram(p, {255, 80}, grey); });
  const QColor mixed(image.pixel(128, 40));
  // The red channel alone paints 0xCC = 204, so a level above 215 can come only from the overlap
  // with the others.
  EXPECT_GT(mixed.red(), 215);
  EXPECT_GT(mixed.green(), 220);
  EXPECT_GT(mixed.blue(), 225);
}

TEST(PrCropOverlayPainterTest, DimsOnlyOutsideTheWindow) {
  const QRectF window(50, 50, 100, 100);
  const QImage image =
      paintInto(QSize(200, 200), Qt::white, [&](QPainter& p) { prPaintCropOverlay(p, {200, 200}, window); });
  const QColor outside(image.pixel(10, 10));
  // Black at opacity 0xAA over white leaves 255 - 170 = 85.
  EXPECT_NEAR(outside.red(), 255 - 0xAA, 1);
  EXPECT_EQ(outside.red(), outside.blue());
  EXPECT_EQ(QColor(image.pixel(100, 105)), QColor(Qt::white));
  EXPECT_NEAR(QColor(image.pixel(190, 100)).red(), 255 - 0xAA, 1);
}

TEST(PrWheelPainterTest, GradingHandleFromJustAboveTheDotThreshold) {
  const QSizeF size(180, 180);
  const auto paintAt = [&](double saturation) {
    PrGradingWheel wheel{120, saturation, false};
    return paintInto(QSize(180, 180), Qt::black, [&](QPainter& p) { prPaintGradingWheel(p, size, wheel); });
  };
  // The pixel is about 3.6 px from the centre at (90, 90): outside the small dot but covered by
  // the handle. The two saturations lie on either side of the threshold.
  const QColor dot(paintAt(0.004).pixel(93, 92));
  const QColor handle(paintAt(0.006).pixel(93, 92));
  EXPECT_EQ(dot, QColor(0x1A1A1A));
  // Hue 120 is pure green, so the handle shows strong green and little red.
  EXPECT_GT(handle.green(), 200);
  EXPECT_LT(handle.red(), 60);
  EXPECT_NEAR(QLineF(QPointF(90, 90), prGradingHandlePosition(size, {0, 1, false})).length(), 0.85 * 77, 1e-9);
}

TEST(PrWheelPainterTest, ColourEditorShowsTheChosenHueAndItsBand) {
  const PrColorEditorWheel wheel{90, 30, 0.5};
  const QImage image = paintInto(QSize(180, 180), Qt::black, [&](QPainter& p) {
    prPaintColorEditorWheel(p, QSizeF(180, 180), wheel);
  });
  EXPECT_EQ(QColor(image.pixel(95, 95)), prHueToColor(90));
  EXPECT_DOUBLE_EQ(prColorEditorRingOpacity(100, wheel), 1.0);
  // Hue 100 is 10 degrees from the chosen 90 and inside the band of 30, whereas 270 is opposite
  // and drops to a quarter.
  EXPECT_DOUBLE_EQ(prColorEditorRingOpacity(270, wheel), 0.25);
  const PrColorEditorWheel zero{90, 0, 0.5};
  // With a band of zero the chosen hue itself still counts as inside, and one degree further does
  // not.
  EXPECT_DOUBLE_EQ(prColorEditorRingOpacity(90, zero), 1.0);
  EXPECT_DOUBLE_EQ(prColorEditorRingOpacity(91, zero), 0.25);
}

}  // namespace
