// The mapping a zoomable viewport reports to the overlays drawn over it: content point p is drawn at
// offset + p × scale, in the viewport's logical pixels.
#pragma once

#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "app_export.h"

struct APP_EXPORT ZoomableViewportTransform {
  double scale = 1.0;
  QPointF offset;
  double fitScale = 1.0;
  QSizeF viewportSize;
  QSizeF contentSize;

  // Equal within what a screen can show: scale within 1e-4, offsets within half a pixel, fit within 1e-5,
  // sizes exactly equal. A missing transform equals nothing.
  static bool nearEquals(const ZoomableViewportTransform* a, const ZoomableViewportTransform* b);
  QRectF contentRectInViewport() const;
  // A content point in viewport coordinates.
  QPointF toViewport(QPointF contentPoint) const { return offset + contentPoint * scale; }
};

Q_DECLARE_METATYPE(ZoomableViewportTransform)
