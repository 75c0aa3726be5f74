// The frame and corner handles drawn around the selected person: a green outline (stronger during a drag)
// and an 8 × 8 green square outlined in white on each corner.
#pragma once

#include <QPainter>
#include <QRectF>

#include "app_export.h"

// Nothing for bounds without a positive width and height.
APP_EXPORT void pmPaintSubjectOverlay(QPainter& painter, const QRectF& bounds, bool dragging);
