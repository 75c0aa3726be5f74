// Drawing of single retouch strokes in a photo's preview content space: the canvas is width × height preview
// pixels, and every image is stretched from its own size onto (0, 0, width, height).
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <functional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_eraser_protection.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// The images strokes draw from: clone strokes copy the clone source, blur strokes soften the blur source (the
// clone source when it is null), eraser strokes bring back the working base.
struct APP_EXPORT OgpRetouchImages {
  QImage cloneSource;
  QImage blurSource;
  QImage workingBase;

  const QImage& blurOrCloneSource() const { return blurSource.isNull() ? cloneSource : blurSource; }
};

using OgpMaskPainter = std::function<void(QPainter& layer)>;

// The union of the squares of side 2 × radius around the dabs, in whole pixels, clipped to the content.
APP_EXPORT QRect ogpStrokeBounds(const std::vector<QPointF>& dabs, double radius, QSizeF content);
// Every dab's stamp at 1:1 in the lighten mode, so overlapping coverages a and b give a + b − a × b.
APP_EXPORT void ogpPaintBrushMask(QPainter& canvas, const std::vector<QPointF>& dabs, const QImage& stamp);
// Cuts the regions (rectangles, or the ellipses inscribed in them) out of a mask.
APP_EXPORT void ogpPunchEraserProtectionsFromMask(QPainter& canvas,
                                                  const std::vector<OgpEraserProtectionRegion>& regions);
// The composite a blur softens, over `bounds`: the image stretched onto the content with the committed
// picture (when not null) over it. The result has the size of `bounds`.
APP_EXPORT QImage ogpIntermediateComposite(const QImage& image, const QImage& committed, QRect bounds, QSizeF content);

APP_EXPORT void ogpPaintCloneStroke(QPainter& canvas, const QImage& cloneSource, const std::vector<QPointF>& points,
                                    QPointF sourcePoint, const QImage& stamp, QSizeF content, double radius,
                                    double opacity);
APP_EXPORT void ogpPaintEraserStroke(QPainter& canvas, const QImage& workingBase, const std::vector<QPointF>& points,
                                     const QImage& stamp, const std::vector<OgpEraserProtectionRegion>& regions,
                                     QSizeF content, double radius, double opacity);
// As the eraser stroke, with the dab centres given as they are.
APP_EXPORT void ogpPaintEraserDabs(QPainter& canvas, const QImage& workingBase, const std::vector<QPointF>& dabs,
                                   const QImage& stamp, const std::vector<OgpEraserProtectionRegion>& regions,
                                   QSizeF content, double radius, double opacity);
APP_EXPORT void ogpPaintBlurStroke(QPainter& canvas, const QImage& blurSource, const std::vector<QPointF>& points,
                                   const QImage& stamp, const QImage& committed, QSizeF content, double radius,
                                   double strength);
// Inside the mask the composite becomes its sharp self at 1 − strength with its blur at strength over it.
APP_EXPORT void ogpPaintBlurMasked(QPainter& canvas, const QImage& image, QRect bounds, const OgpMaskPainter& mask,
                                   const QImage& committed, QSizeF content, double sigma, double strength);
// One stroke by its kind; a stroke whose image is missing draws nothing.
APP_EXPORT void ogpPaintRetouchStroke(QPainter& canvas, const OgpRetouchStroke& stroke, const OgpRetouchImages& images,
                                      const QImage& stamp, QSizeF content,
                                      const std::vector<OgpEraserProtectionRegion>& regions);
