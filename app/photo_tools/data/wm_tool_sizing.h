// The watermark tool's sizes in photo pixels, the same rules the engine applies when it writes a photo, so
// that the preview shows what the export writes.
#pragma once

#include <QRectF>
#include <QSizeF>

#include "app_export.h"

// The unit of the nine-grid and custom layouts: 0.32 of the short side, within 56..560.
APP_EXPORT double wmToolGridUnitMaxPx(double width, double height);
// The unit of the tiled layout: 0.21 of the short side, within 36..360.
APP_EXPORT double wmToolTiledUnitMaxPx(double width, double height);
// The text size: percent (10..300) thousandths of the short side (1..1,000,000), at least min(10, side) and
// at most the side.
APP_EXPORT double wmToolTextFontPxFromMinSide(double minSide, int percent);
// Where the custom layout puts a box of boxSize in a width × height photo: its left edge at
// (width − box width) × normX and its top edge at (height − box height) × normY.
APP_EXPORT QRectF wmToolCustomBox(QSizeF photo, QSizeF boxSize, double normX, double normY);
