// A photo's picture as a strip cell shows it: covering the cell, then with its crop applied the way the
// thumbnail shows it (mirrors, quarter turns and angle on the cell-sized picture, then the crop window
// scaled to cover the cell).
#pragma once

#include <QImage>
#include <QSize>

#include "app_export.h"
#include "portrait_retouch/page/pr_crop_geometry.h"

// `picture` scaled to cover `cell`, centred.
APP_EXPORT QImage prCoverImage(const QImage& picture, QSize cell);
// The cell's image of `picture` with `crop` applied.
APP_EXPORT QImage prCroppedThumbnail(const QImage& picture, QSize cell, const PrCropValues& crop);
