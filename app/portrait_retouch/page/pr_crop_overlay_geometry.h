// What a pointer on the crop overlay grabs and how a drag moves the working rectangle or the angle.
#pragma once

#include <QPointF>
#include <QRectF>
#include <Qt>

#include "app_export.h"

enum class PrCropHandle { None, TopLeft, TopRight, BottomLeft, BottomRight, Top, Bottom, Left, Right, Inside, Rotate };

// A rectangle as fractions 0..1 of the photo's box.
struct PrCropRect {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;

  bool operator==(const PrCropRect&) const = default;
};

inline constexpr double kPrCropHitTolerance = 16;
inline constexpr double kPrCropMinSize = 0.05;

// Corners first, then edges, then inside; everything else rotates, so every press has a target.
APP_EXPORT PrCropHandle prCropHitTest(QPointF point, const QRectF& screenRect);
APP_EXPORT Qt::CursorShape prCropHandleCursor(PrCropHandle handle);
// The rectangle after a drag of (dx, dy) photo fractions from `start`; rotate and none change nothing.
APP_EXPORT PrCropRect prCropDragRect(PrCropHandle handle, const PrCropRect& start, double dx, double dy);
// The angle after a rotate drag about `centre`, wrapped into -180..180.
APP_EXPORT double prCropRotateAngle(double startAngle, QPointF startPosition, QPointF position, QPointF centre);
