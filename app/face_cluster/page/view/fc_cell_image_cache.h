// The photos of a virtual grid's cells, scaled once to the cell's size: drawing the decoded photo into
// every cell on every frame costs a smooth downscale per cell per frame, far too much while scrolling. The
// copies are for one cell size and device pixel ratio at a time; another size drops them. A copy drawn into
// its cell's rectangle is a plain blit.
#pragma once

#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class DecodedImageCache;

class APP_EXPORT FcCellImageCache {
 public:
  static constexpr qint64 kCapacityKiB = 128 * 1024;

  // `fit` places the photo in the cell (Cover: the overflow is cropped, Contain: the rest is transparent).
  FcCellImageCache(DecodedImageCache& photos, ImageFit fit);

  // The photo drawn into a cell of `cellSize` at `devicePixelRatio`, exactly as drawing the decoded photo
  // into the cell with smooth scaling would; none while the photo is not decoded (its decode is started).
  std::optional<QImage> cellImage(const QString& path, QSize cellSize, qreal devicePixelRatio);
  int scaledCount() const { return static_cast<int>(_cells.count()); }

 private:
  DecodedImageCache& _photos;
  ImageFit _fit;
  QSize _cellPixels;
  QCache<QString, QImage> _cells;
};
