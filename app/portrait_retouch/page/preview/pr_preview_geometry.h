// How the preview lays out its content: the original at the size the engine picture of it has, the applied
// mirrors, quarter turns and free angle, and the crop, which is relative to the quarter-turned photo.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include "app_export.h"
#include "portrait_retouch/page/pr_crop_geometry.h"

inline constexpr int kPrPreviewMaxSide = 2000;

// Logical size of an original of width × height pixels: at most 2000 on the longer side, never enlarged.
APP_EXPORT QSizeF prPreviewSizeFromOriginal(int width, int height, double devicePixelRatio);

struct PrTurnedContent {
  QSizeF size;           // the box after the quarter turns
  QTransform transform;  // maps the content box into it: mirrors, then turns, then the angle about the centre
};

// Quarter turns are clockwise and taken modulo four, so -1 is three turns.
APP_EXPORT PrTurnedContent applyPrFlipRotateTransform(QSizeF size, bool flipH, bool flipV, int quarterTurns,
                                                      double angleDegrees);

struct PrCropClip {
  QSizeF size;     // the clipped box
  QPointF origin;  // where in the turned content it starts
};

// None when the rectangle is the whole photo.
APP_EXPORT std::optional<PrCropClip> prCropClip(QSizeF turned, const PrCropValues& crop);

// Screen pixels per pixel of a photo of `photo` pixels whose picture is laid out at `laidOut` (logical): the
// factor from the preview's scale to the zoom in the photo's own pixels. 1 when either size is empty.
APP_EXPORT double prScreenPixelsPerPhotoPixel(QSizeF laidOut, double devicePixelRatio, PrPixelSize photo);

// The toolbar's zoom label: the scale in percent, halves rounded away from zero.
APP_EXPORT QString prZoomLabel(double scale);
