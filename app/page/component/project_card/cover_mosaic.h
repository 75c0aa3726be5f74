// The cover of the fixed-size project cards: the project's first photos as a mosaic (one photo fills the
// cover; two share it side by side; three or more give a large photo and two stacked squares, the last
// one veiled with the photo count when the project holds more than three).
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app_export.h"

class DecodedImageCache;

inline constexpr int kMosaicDecodeWidth = 660;

// Where the first min(photoCount, 3) photos lie in a cover of `cover`, in photo order.
APP_EXPORT std::vector<QRectF> projectMosaicTiles(int photoCount, QSizeF cover);
// "共" + count + "张" over the third photo when the project has more than three; empty otherwise.
APP_EXPORT QString projectMosaicVeilText(int photoCount, qint64 imageCount);
// The mosaic of `photos` (their first three), each decoded 660 pixels wide and covering its tile; through
// `images` off the UI thread, each photo fading in once decoded; without it, while the mosaic is built.
APP_EXPORT std::unique_ptr<QWidget> buildProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover,
                                                            DecodedImageCache* images = nullptr);
