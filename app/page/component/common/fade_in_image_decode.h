// Decoding a fading photo view's source away from the UI thread, on the shared thread pool, so that views
// built in bulk (grids, lists of avatars) do not stall the first frame on their decodes.
#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>

#include <functional>

#include "app_export.h"
#include "page/component/common/fade_in_image_source.h"

// The image `make` returns, made on the shared thread pool. The future always ends with one result.
APP_EXPORT QFuture<QImage> makeImageOffThread(std::function<QImage()> make);

// The source decoded as decodeFadeInImage does it, on the shared thread pool; a null image when it cannot
// be read. The future always ends with one result.
APP_EXPORT QFuture<QImage> decodeFadeInImageOffThread(FadeInImageSource source);

// The image smoothly scaled to `pixels`, on the shared thread pool.
APP_EXPORT QFuture<QImage> scaleImageOffThread(QImage image, QSize pixels);
