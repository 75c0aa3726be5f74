// Small line glyphs of the colour grading tabs: the three-wheel view, shadows, midtones, highlights and
// the global wheel, each drawn into a square box in one colour.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

enum class PrTabGlyph { None, ThreeWheels, Shadows, Midtones, Highlights, Global };

APP_EXPORT void prPaintTabGlyph(QPainter& painter, PrTabGlyph glyph, QRectF box, QColor colour);
