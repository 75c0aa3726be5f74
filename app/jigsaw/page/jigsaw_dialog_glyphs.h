// The jigsaw dialog's small glyphs drawn as lines (the toolkit's icon font is not installed everywhere):
// close, add, hand, fit to view and information; and the one-pixel dividers between its parts.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "app_export.h"

enum class JigsawGlyph { close, add, hand, fitView, info };

APP_EXPORT QPixmap jigsawGlyph(JigsawGlyph glyph, int size, const QColor& colour);

// A one-pixel line in 0xFF0E0E10: full width for Qt::Horizontal, full height for Qt::Vertical.
APP_EXPORT QWidget* jigsawDivider(Qt::Orientation orientation, QWidget* parent);
