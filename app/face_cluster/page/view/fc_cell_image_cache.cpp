/*
 * Serves photos already scaled to a cell from a bounded cache, and makes a missing copy from the
 * decoded photo on demand.
 */
#include "face_cluster/page/view/fc_cell_image_cache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "page/component/common/decoded_image_cache.h"

FcCellImageCache::FcCellImageCache(DecodedImageCache& photos, ImageFit fit) : _photos(photos), _fit(fit) {
  _cells.setMaxCost(kCapacityKiB);
}

std::optional<QImage> FcCellImageCache::cellImage(const QString& path, QSize cellSize, qreal devicePixelRatio) {
  // Rounded up so that a fractional ratio does not lose the last pixel, and at least 1 so that the
  // copy has a valid size.
  const QSize pixels(std::max(1, static_cast<int>(std::ceil(cellSize.width() * devicePixelRatio))),
                     std::max(1, static_cast<int>(std::ceil(cellSize.height() * devicePixelRatio))));
  if (pixels != _cellPixels) {
    _cells.clear();
    _cellPixels = pixels;
  }
  if (const QImage* cached = _cells.object(path)) return *cached;
  const std::optional<QImage> photo = _photos.image(path);
  if (!photo) return std::nullopt;
  QImage cell(pixels, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::transparent);
  {
    QPainter painter(&cell);
    // The hints the cells draw a photo with, so the copy has the pixels a direct draw would have.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(photo->size(), QRectF(QPointF(0, 0), QSizeF(pixels)), _fit), *photo);
  }
  cell.setDevicePixelRatio(devicePixelRatio);
  // The cost in KiB, at least 1. A 196 cell at ratio 1.5 takes 294 * 294 * 4 bytes, counted as
  // 337, so 388 such copies fit before QCache evicts some.
  const qint64 kib = std::max<qint64>(1, cell.sizeInBytes() / 1024);
  _cells.insert(path, std::make_unique<QImage>(cell).release(), kib);  // QCache takes ownership
  return cell;
}
