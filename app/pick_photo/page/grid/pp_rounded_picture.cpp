#include "pick_photo/page/grid/pp_rounded_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The corner square of `body` at `at` (pixels), kept to the rounded shape at the shape's coverage on its edge.
QImage roundedCorner(const QImage& body, QPoint at, int corner, const QPainterPath& shape, double devicePixelRatio) {
  QImage square(QSize(corner, corner), QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  {
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-QPointF(at));
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.fillPath(shape, Qt::black);
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QImage piece = body.copy(QRect(at, QSize(corner, corner)));
    piece.setDevicePixelRatio(1);
    painter.drawImage(QPoint(0, 0), piece);
  }
  square.setDevicePixelRatio(devicePixelRatio);
  return square;
}

}  // namespace

PpRoundedPicture PpRoundedPicture::paint(QSize size, double devicePixelRatio, double radius, const QColor& ground,
                                         const std::function<void(QPainter&)>& paint) {
  PpRoundedPicture picture;
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  if (pixels.isEmpty()) return picture;
  // Painted opaque over the ground, the cheapest target to paint and to copy; only the corner squares are
  // then cut to the rounded shape.
  QImage body(pixels, QImage::Format_RGB32);
  body.setDevicePixelRatio(devicePixelRatio);
  body.fill(ground);
  {
    QPainter painter(&body);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
  }
  picture._ratio = devicePixelRatio;
  picture._cornerPixels = std::min({static_cast<int>(std::ceil(radius * devicePixelRatio)), pixels.width() / 2,
                                    pixels.height() / 2});
  const int corner = picture._cornerPixels;
  const int right = pixels.width() - corner;
  const int bottom = pixels.height() - corner;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(QPointF(), QSizeF(size)), radius, radius);
  int index = 0;
  for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
    picture._corners[static_cast<std::size_t>(index++)] = roundedCorner(body, at, corner, shape, devicePixelRatio);
  picture._body = std::move(body);
  return picture;
}

void PpRoundedPicture::draw(QPainter& painter) const {
  if (isNull()) return;
  const int corner = _cornerPixels;
  const int width = _body.width();
  const int height = _body.height();
  const auto copy = [&](const QRect& pixels) {
    if (pixels.isEmpty()) return;
    const QRectF logical(QPointF(pixels.topLeft()) / _ratio, QSizeF(pixels.size()) / _ratio);
    painter.drawImage(logical, _body, QRectF(pixels));
  };
  copy(QRect(corner, 0, width - 2 * corner, corner));           // between the top corners
  copy(QRect(0, corner, width, height - 2 * corner));            // the full-width middle
  copy(QRect(corner, height - corner, width - 2 * corner, corner));  // between the bottom corners
  const QPoint places[] = {{0, 0}, {width - corner, 0}, {0, height - corner}, {width - corner, height - corner}};
  for (std::size_t index = 0; index < _corners.size(); ++index)
    painter.drawImage(QPointF(places[index]) / _ratio, _corners[index]);
}
