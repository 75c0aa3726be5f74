// How a background preset is painted on screen: behind the cut-out of the preview and in its swatch.
#pragma once

#include <QPainter>
#include <QRectF>

#include "app_export.h"
#include "portrait_matting/data/pm_background_presets.h"

// The transparent preset paints a checkerboard of `cellSize`; the others their on-screen gradient, else their
// colour.
APP_EXPORT void pmPaintMattingBackground(QPainter& painter, const QRectF& area,
                                         const PortraitMattingBackgroundPreset& preset, double cellSize);
// A swatch: as above, but the transparent one is #383838 under a checkerboard of cell size 6.
APP_EXPORT void pmPaintSwatch(QPainter& painter, const QRectF& area, const PortraitMattingBackgroundPreset& preset);
