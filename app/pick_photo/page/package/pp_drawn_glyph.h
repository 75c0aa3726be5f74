// A small glyph drawn by the caller into a clear, antialiased pixmap of twice its size, for sharp screens.
#pragma once

#include <QPainter>
#include <QPixmap>

#include <functional>

#include "app_export.h"

// `draw` paints in the glyph's own units (0 to `side`).
APP_EXPORT QPixmap ppDrawnGlyph(int side, const std::function<void(QPainter&)>& draw);
