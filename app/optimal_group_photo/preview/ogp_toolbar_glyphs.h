// The small line symbols of the preview's toolbar, badges and menus, drawn as vectors in one place (as the
// window buttons draw theirs): a star, a pencil, undo and redo arrows, a face frame, a restore arrow, two
// people and a close cross.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "app_export.h"

enum class OgpGlyph { star, edit, undo, redo, faceBox, restore, people, close };

// Draws the symbol inside `box` (a square is best) in `colour`; the star is filled, the others are lines
// of about a twelfth of the box.
APP_EXPORT void paintOgpGlyph(QPainter& painter, OgpGlyph glyph, const QRectF& box, const QColor& colour);
