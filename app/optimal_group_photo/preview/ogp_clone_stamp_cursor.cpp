/*
 * Works out what the brush cursor looks like and draws it. The shapes are computed first, without
 * a painter, from the pointer, the clone source, the brush and the zoom; the paint function then
 * strokes whichever shapes are set. Sizes are in preview pixels, so those meant to look constant
 * on screen are divided by the zoom and kept within limits.
 */
#include "optimal_group_photo/preview/ogp_clone_stamp_cursor.h"

#include <QPen>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"

namespace {

constexpr double kOgpThinnestHairline = 0.5;
constexpr double kOgpThickestHairline = 80;
constexpr double kOgpCrosshairScreenHalfLength = 7;
constexpr double kOgpShortestCrosshair = 4;
constexpr double kOgpLongestCrosshair = 80;
constexpr double kOgpSmallestRing = 0.5;
constexpr double kOgpLargestRing = 100000;
constexpr QRgb kOgpShadow = qRgba(0, 0, 0, 204);       // black at 80 %
constexpr QRgb kOgpGuide = qRgba(255, 255, 255, 135);  // white at about 53 %
constexpr QRgb kOgpWhite = qRgba(255, 255, 255, 255);

// Keeps the divisions below from meeting a zero or negative zoom; a NaN fails the comparison and
// gives 1 too.
double effectiveZoom(double zoom) { return zoom > 0 ? zoom : 1; }

bool inside(QPointF point, QSizeF content) {
  return point.x() >= 0 && point.x() <= content.width() && point.y() >= 0 && point.y() <= content.height();
}

QPen hairlinePen(QRgb colour, double width) {
  QPen pen(QColor::fromRgba(colour), width);
  // The default square cap would lengthen a line by half its width at both ends; a flat cap ends
  // the cross exactly at its arm length.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace

double ogpCursorHairline(double zoom) {
  // Zoom 4 gives 0.25, raised to 0.5; zoom 0.01 gives 100, lowered to 80.
  return std::min(kOgpThickestHairline, std::max(kOgpThinnestHairline, 1 / effectiveZoom(zoom)));
}

double ogpCursorCrosshairHalfLength(double zoom) {
  // Zoom 1 gives 7; zoom 2 gives 3.5, raised to 4; zoom 0.05 gives 140, lowered to 80.
  return std::min(kOgpLongestCrosshair,
                  std::max(kOgpShortestCrosshair, kOgpCrosshairScreenHalfLength / effectiveZoom(zoom)));
}

OgpCloneStampCursorShapes ogpCloneStampCursorShapes(const OgpCloneStampCursorInputs& inputs) {
  OgpCloneStampCursorShapes shapes;
  shapes.hairline = ogpCursorHairline(inputs.zoom);
  if (inputs.cloneSource) {
    // While a stroke is drawn the marker follows the cursor at the clone offset.
    QPointF marker = *inputs.cloneSource;
    // The distance from the stroke's first point to the source stays fixed: with the source at
    // (100, 50), a stroke begun at (300, 200) and the cursor at (320, 210), the marker is at (120,
    // 60).
    if (!inputs.livePoints.empty() && inputs.cursor) marker = *inputs.cursor + (marker - inputs.livePoints.front());
    if (inside(marker, inputs.content)) {
      shapes.crosshair = marker;
      shapes.crosshairHalfLength = ogpCursorCrosshairHalfLength(inputs.zoom);
    }
  }
  // The cross is settled before this return, so the source stays marked while the pointer is off
  // the photo.
  if (!inputs.cursor || !inside(*inputs.cursor, inputs.content)) return shapes;
  const double radius = std::min(kOgpLargestRing, std::max(kOgpSmallestRing, inputs.brushRadius));
  if (inputs.hardness < kOgpHardBrush) {
    const double guide = radius * std::min(1.0, std::max(0.0, inputs.hardness));
    // A radius of 40 with hardness 0.5 puts the guide at 20. A guide no larger than the line's own
    // width is left out, which covers hardness 0.
    if (guide > shapes.hairline) shapes.hardnessGuideRadius = guide;
  }
  shapes.ringRadius = radius;
  shapes.ringCentre = inputs.cursor;
  return shapes;
}

void ogpPaintCloneStampCursor(QPainter& canvas, const OgpCloneStampCursorInputs& inputs) {
  const OgpCloneStampCursorShapes shapes = ogpCloneStampCursorShapes(inputs);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setBrush(Qt::NoBrush);
  if (shapes.crosshair) {
    const QPointF c = *shapes.crosshair;
    const double arm = shapes.crosshairHalfLength;
    // The dark pass comes first so that the white line ends up on top.
    for (const QRgb colour : {kOgpShadow, kOgpWhite}) {
      canvas.setPen(hairlinePen(colour, shapes.hairline));
      canvas.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
      canvas.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
  }
  if (shapes.ringCentre) {
    const QPointF centre = *shapes.ringCentre;
    if (shapes.hardnessGuideRadius) {
      canvas.setPen(hairlinePen(kOgpGuide, shapes.hairline));
      canvas.drawEllipse(centre, *shapes.hardnessGuideRadius, *shapes.hardnessGuideRadius);
    }
    for (const QRgb colour : {kOgpShadow, kOgpWhite}) {
      canvas.setPen(hairlinePen(colour, shapes.hairline));
      canvas.drawEllipse(centre, *shapes.ringRadius, *shapes.ringRadius);
    }
  }
  canvas.restore();
}
