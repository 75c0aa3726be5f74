/*
 * Looks up a ready picture with its face already painted on, and paints a fresh copy only when
 * none is kept.
 */
#include "smart_pick/page/grid/sp_cell_faces.h"

#include <QPainter>

#include <algorithm>

SpCellFaces::SpCellFaces() { _dressed.setMaxCost(kBudgetKiB); }

const QImage* SpCellFaces::dressed(const QImage& picture, const SpCellFace& face, QSizeF cell) {
  const Key key{.picture = picture.cacheKey(), .face = face, .cell = cell};
  if (const QImage* kept = _dressed.object(key)) return kept;
  const qint64 costKiB = std::max<qint64>(1, picture.sizeInBytes() / 1024);
  // Refused before inserting: QCache deletes at once an object that costs more than its maximum,
  // and `made` would then dangle.
  if (picture.isNull() || costKiB > kBudgetKiB) return nullptr;
  auto* made = new QImage(picture.copy());
  made->setDevicePixelRatio(picture.devicePixelRatio());
  {
    QPainter painter(made);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSpCellFace(painter, QRectF(QPointF(0, 0), cell), face);
  }
  _dressed.insert(key, made, costKiB);
  // The cache owns the picture, so a later call may delete it.
  return made;
}
