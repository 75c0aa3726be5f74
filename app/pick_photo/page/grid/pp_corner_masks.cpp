#include "pick_photo/page/grid/pp_corner_masks.h"

#include <QPainter>
#include <QPainterPath>

const PpCornerMasks::Masks& PpCornerMasks::masksFor(QSize size, double devicePixelRatio, double radius,
                                                    int cornerPixels) {
  // The right and bottom corners see the shape's edge where it falls in the picture's last pixels: their
  // squares look the same for every size whose edges fall at the same place in them.
  const QSizeF exact = QSizeF(size) * devicePixelRatio;
  const QSize pixels = exact.toSize();
  // On a picture too small for it, a square also meets the far side's corners, which depend on the size.
  const double reach = radius * devicePixelRatio + cornerPixels;
  if (exact.width() < reach || exact.height() < reach) {
    ++_filled;
    _unkept = fill(size, devicePixelRatio, radius, cornerPixels);
    return _unkept;
  }
  const Key key{cornerPixels, radius, devicePixelRatio, exact.width() - pixels.width(),
                exact.height() - pixels.height()};
  if (const auto found = _masks.find(key); found != _masks.end()) return found->second;
  if (_masks.size() >= kMostKept) _masks.clear();
  ++_filled;
  return _masks.emplace(key, fill(size, devicePixelRatio, radius, cornerPixels)).first->second;
}

PpCornerMasks::Masks PpCornerMasks::fill(QSize size, double devicePixelRatio, double radius, int cornerPixels) {
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  const int right = pixels.width() - cornerPixels;
  const int bottom = pixels.height() - cornerPixels;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(QPointF(), QSizeF(size)), radius, radius);
  Masks masks;
  int index = 0;
  for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
    QImage& square = masks[static_cast<std::size_t>(index++)];
    square = QImage(QSize(cornerPixels, cornerPixels), QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-QPointF(at));
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.fillPath(shape, Qt::black);
  }
  return masks;
}
