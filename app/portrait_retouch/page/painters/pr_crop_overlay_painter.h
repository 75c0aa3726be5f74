// The crop overlay's drawing: the dimmed surround, border, thirds grid and handle marks, and the rotate
// icon that follows the pointer.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>

#include "app_export.h"

inline constexpr double kPrRotateIconSide = 20;

APP_EXPORT void prPaintCropOverlay(QPainter& painter, QSize size, const QRectF& screenRect);
// The two-headed arc in a square of `kPrRotateIconSide` at `topLeft`.
APP_EXPORT void prPaintRotateIcon(QPainter& painter, QPointF topLeft);
