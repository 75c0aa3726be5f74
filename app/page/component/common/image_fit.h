// How an image fills a box, and where it lands for a fit mode and an alignment.
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

#include "app_export.h"

class QImage;

enum class ImageFit { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };

// The image's rectangle in `box`: sized by `fit`, placed by `alignment` (may overflow the box for Cover,
// FitWidth, FitHeight and None; callers clip).
APP_EXPORT QRectF fittedRect(QSizeF image, const QRectF& box, ImageFit fit, Qt::Alignment alignment = Qt::AlignCenter);

// The image scaled smoothly to cover `pixels` and cut to them, centred: what a box of that size showing it
// with ImageFit::Cover shows.
APP_EXPORT QImage imageCutToCover(const QImage& image, QSize pixels);
