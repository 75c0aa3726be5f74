// The small glyphs of the preview toolbar and the photo list's mode bar, drawn with the pen and brush of
// the caller's colour inside a square box.
#pragma once

#include <QColor>
#include <QRectF>

#include "app_export.h"

class QPainter;

enum class PrToolbarGlyph { Refresh, Presets, Chevron, WholeEffect, ColorWheel };

// The colour wheel ignores `colour`: it is a sweep through the hues at half opacity.
APP_EXPORT void paintPrToolbarGlyph(QPainter& painter, PrToolbarGlyph glyph, const QRectF& box, const QColor& colour);
