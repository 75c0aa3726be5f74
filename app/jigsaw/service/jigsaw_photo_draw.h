// Drawing one photo into its cell or slot for an export: cover-fitted, shifted by its pan, mirrored about
// its own centre, clipped to the cell's outline.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

// The largest pan (dx, dy) of a photo of `photo` pixels covering a `cell`: half its overhang on each axis.
APP_EXPORT QPointF jigsawMaxPanOffset(QSizeF photo, QSizeF cell);
// A stored preview offset clamped to the preview cell's limits and carried to the output cell's size.
APP_EXPORT QPointF jigsawExportPanShift(QPointF storedOffset, QSizeF photo, QSizeF previewCell, QSizeF outputCell);

APP_EXPORT void drawJigsawCoverPhoto(QPainter& painter, const QImage& photo, const QRectF& cell,
                                     const QPainterPath& clip, QPointF shift, ImageTransform flips);
