// The sizes, colours and shapes the group photo's face layer draws with, all in the photo's own pixels: the
// face squares, label and stroke sizes that stay nearly constant on screen within their bounds, the box
// colours by binding and hover, the seat rows' lines in their repeating palette and their growth from the
// left, and the reduced size the photo is decoded at.
#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <cstdint>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"

// A viewport scale of 0 or less counts as 1.
APP_EXPORT double gprUsableViewportScale(double viewportScale);

struct GprFaceOverlayMetrics {
  double strokeScale = 1;
  double fontSize = 11;
  double labelPaddingX = 5;
  double labelPaddingY = 2.5;
  double labelGap = 3;  // between the label and its box
  double textGap = 6;   // between the seat text and the name
  double labelRadius = 2.42;
  double labelOutline = 1;
  double boxRadius = 4;
};

APP_EXPORT GprFaceOverlayMetrics gprFaceOverlayMetrics(double viewportScale);
APP_EXPORT double gprRowLineWidth(double viewportScale);

// The face box grown by 15 pixels a side and squared about its centre, in photo pixels.
APP_EXPORT QRectF gprFaceSquare(const GprGroupFace& face, QSizeF imageSize);

APP_EXPORT QColor gprFaceBoxColor(bool hasIdImages, bool matched, bool hovered);

// Where a label of `labelSize` stands over its face square: centred on it and held inside the photo, its
// bottom `gap` above the square, or at the photo's top when it would rise above it.
APP_EXPORT QRectF gprFaceLabelRect(QSizeF labelSize, const QRectF& faceSquare, QSizeF imageSize, double gap);

// One seat row's line: its faces' centres left to right, in the row's colour.
struct GprRowLine {
  std::int64_t row = 0;
  QColor color;
  QPolygonF points;
};

// The palette colour of the row at `rowIndex` in ascending row order; it repeats after seven rows.
APP_EXPORT QColor gprRowLineColor(int rowIndex);
// The lines of the seat rows that hold two faces or more; nothing with fewer than two seated faces.
APP_EXPORT std::vector<GprRowLine> gprRowConnectLines(const std::vector<GprGroupFace>& faces);
// The first `progress` (0..1) of the polyline's length from its first point.
APP_EXPORT QPolygonF gprPolylinePrefix(const QPolygonF& points, double progress);

// The size the photo is decoded at: the longer side at most 3000 below 6000, at most half of it from 6000 on,
// the other side following the aspect ratio, never larger than the photo.
APP_EXPORT QSize gprGroupPhotoDecodeSize(QSize imageSize);
