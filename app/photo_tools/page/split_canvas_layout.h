// Where the image split canvas puts things: the viewport inside the two 30-wide ruler bands, the photo's
// display size fitted into it, the scale and pan in effect (the view's last report while it still matches
// the layout, else the fit), and the rulers and their corner following the photo's edges.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <utility>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"

inline constexpr double kSplitRulerThickness = 30;

struct PtSplitCanvasLayout {
  QSizeF viewport;   // placed at (30, 30) on the canvas
  QSizeF display;    // the photo's size as laid out in the viewport's content
  double scale = 1;
  QPointF offset;
  QRectF imageInViewport;
  // On the canvas; empty when not drawn.
  QRectF topRuler;
  QRectF leftRuler;
  QRectF corner;
};

// The photo of `image` pixels fitted into `viewport`, aspect kept.
APP_EXPORT QSizeF splitDisplaySize(QSizeF viewport, QSize image);
// Whether a reported transform was made for this content and viewport (each size within 1).
APP_EXPORT bool splitTransformMatchesLayout(const std::optional<ZoomableViewportTransform>& transform, QSizeF display,
                                            QSizeF viewport);
// Each coordinate kept between the viewport's slack (its size less the scaled content's) and 0.
APP_EXPORT QPointF splitClampPan(QPointF offset, QSizeF viewport, QSizeF content, double scale);
// None for a canvas below 1 on either side or without a photo.
APP_EXPORT std::optional<PtSplitCanvasLayout> splitCanvasLayout(QSizeF canvas, QSize image,
                                                                 const std::optional<ZoomableViewportTransform>& last);
// The first and the end image pixel under each ruler: (x range of the top ruler, y range of the left ruler).
APP_EXPORT std::pair<std::pair<int, int>, std::pair<int, int>> splitRulerRanges(const PtSplitCanvasLayout& layout,
                                                                               QSize image);
