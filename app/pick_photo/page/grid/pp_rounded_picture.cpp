#include "pick_photo/page/grid/pp_rounded_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PpRoundedPicture PpRoundedPicture::paint(QSize size, double devicePixelRatio, double radius, const QColor& ground,
                                         const std::function<void(QPainter&)>& paint) {
  PpRoundedPicture picture;
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  if (pixels.isEmpty()) return picture;
  QImage full(pixels, QImage::Format_ARGB32_Premultiplied);
  full.setDevicePixelRatio(devicePixelRatio);
  full.fill(Qt::transparent);
  {
    QPainter painter(&full);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(size)), radius, radius);
    painter.fillPath(shape, ground);
    // What follows lands only where the shape is, at the shape's own coverage on its edge.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    paint(painter);
  }
  picture._ratio = devicePixelRatio;
  picture._cornerPixels = std::min({static_cast<int>(std::ceil(radius * devicePixelRatio)), pixels.width() / 2,
                                    pixels.height() / 2});
  const int corner = picture._cornerPixels;
  const int right = pixels.width() - corner;
  const int bottom = pixels.height() - corner;
  int index = 0;
  for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
    QImage square = full.copy(QRect(at, QSize(corner, corner)));
    square.setDevicePixelRatio(devicePixelRatio);
    picture._corners[static_cast<std::size_t>(index++)] = std::move(square);
  }
  // The body is the same pixels taken as opaque, without a conversion: a conversion of a picture this size is
  // split over the shared thread pool and waits behind whatever runs there (thumbnail decodes, watermark
  // rasters), stalling the frame. The corner squares, not drawn from the body, are made opaque first.
  {
    QPainter opaque(&full);
    opaque.setCompositionMode(QPainter::CompositionMode_Source);
    opaque.scale(1 / devicePixelRatio, 1 / devicePixelRatio);
    for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
      opaque.fillRect(QRect(at, QSize(corner, corner)), ground);
  }
  full.reinterpretAsFormat(QImage::Format_RGB32);
  picture._body = std::move(full);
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
