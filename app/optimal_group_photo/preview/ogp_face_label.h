// The short label above a face frame: a dark pill with white text whose sizes stay constant on screen
// (content units divided by the view scale, within limits), kept inside the canvas.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "app_export.h"

struct OgpFaceLabelMetrics {
  double fontSize = 0;
  double insetX = 0;
  double insetY = 0;
  double gap = 0;           // between the pill and the frame's top
  double cornerRadius = 0;
  double borderWidth = 0;
};

// The sizes at a view scale (a scale that is not positive counts as 1).
APP_EXPORT OgpFaceLabelMetrics ogpFaceLabelMetrics(double viewScale);
// The pill for text of `textSize` above `frame`: centred over it, moved left to stay inside the canvas but
// never beyond 0, raised by `verticalOffset` and pushed down to 0 at the top.
APP_EXPORT QRectF ogpFaceLabelPill(const QRectF& frame, QSizeF textSize, QSizeF canvasSize,
                                   const OgpFaceLabelMetrics& metrics, double verticalOffset);
// Draws the label at opacity `progress` (nothing at 0 or below).
APP_EXPORT void ogpDrawFaceLabelAboveBox(QPainter& painter, const QRectF& frame, const QString& text, QSizeF canvasSize,
                                         double viewScale, double progress, double verticalOffset);
