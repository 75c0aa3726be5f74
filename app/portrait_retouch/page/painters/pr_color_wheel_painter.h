// The hue wheels: the colour editor's band wheel and the grading wheels with their handle.
#pragma once

#include <QPainter>
#include <QSizeF>

#include "app_export.h"

struct PrColorEditorWheel {
  double hueCenter = 0;
  double hueRange = 30;
  double smoothness = 0.5;
};

struct PrGradingWheel {
  double hue = 0;
  double saturation = 0;
  bool compact = false;
};

inline constexpr double kPrGradingDotSaturation = 0.005;

// Opacity of hue ring segment `hue`: 1 inside half the range, falling to 0.25 by range x (1 + smoothness).
APP_EXPORT double prColorEditorRingOpacity(double hue, const PrColorEditorWheel& wheel);
APP_EXPORT void prPaintColorEditorWheel(QPainter& painter, QSizeF size, const PrColorEditorWheel& wheel);
// Where the handle sits; the drawing places it at 85 % of the inner disc's radius.
APP_EXPORT QPointF prGradingHandlePosition(QSizeF size, const PrGradingWheel& wheel);
APP_EXPORT void prPaintGradingWheel(QPainter& painter, QSizeF size, const PrGradingWheel& wheel);
