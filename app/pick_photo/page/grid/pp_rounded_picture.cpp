/*
 * Paints a picture once into an opaque image, cuts its four corners into separate blended images,
 * and later draws only those stored pieces. Painting counts in device pixels, while drawing
 * divides by the stored ratio to get logical places. The stored corner size decides both where the
 * corners were cut and which parts of the body are skipped, so it must stay with the images it was
 * made for.
 */
#include "pick_photo/page/grid/pp_rounded_picture.h"

#include <QPainter>

#include <cmath>

namespace {

// The corner square of `body` at `at` (pixels), kept to the rounded shape by the shape's coverage `mask`.
QImage roundedCorner(const QImage& body, QPoint at, const QImage& mask, double devicePixelRatio) {
  QImage square = mask.copy();
  {
    QPainter painter(&square);
    // SourceIn replaces the mask's colour with the piece's and keeps the mask's alpha, so the
    // piece shows only as far as the mask covers it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QImage piece = body.copy(QRect(at, mask.size()));
    // The copy carries the body's ratio; with a ratio of 2 left on it, the piece would be drawn at
    // half its size and miss part of the corner.
    piece.setDevicePixelRatio(1);
    painter.drawImage(QPoint(0, 0), piece);
  }
  square.setDevicePixelRatio(devicePixelRatio);
  return square;
}

}  // namespace

PpRoundedPicture PpRoundedPicture::paint(QSize size, double devicePixelRatio, double radius, const QColor& ground,
                                         const std::function<void(QPainter&)>& paint, PpCornerMasks* masks) {
  PpRoundedPicture picture;
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  // An empty size gives a null picture without calling `paint`, and draw() then does nothing.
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
  // A radius of 8 at ratio 1.5 gives 12 pixels. The limit of half of each side keeps the corner
  // squares from overlapping: a picture 20 pixels high gets at most 10.
  picture._cornerPixels = std::min({static_cast<int>(std::ceil(radius * devicePixelRatio)), pixels.width() / 2,
                                    pixels.height() / 2});
  const int corner = picture._cornerPixels;
  const int right = pixels.width() - corner;
  const int bottom = pixels.height() - corner;
  // Holds the masks filled for this picture alone, so that the reference below has something to
  // refer to through the loop.
  const PpCornerMasks::Masks filledHere =
      masks ? PpCornerMasks::Masks{} : PpCornerMasks::fill(size, devicePixelRatio, radius, corner);
  const PpCornerMasks::Masks& coverage = masks ? masks->masksFor(size, devicePixelRatio, radius, corner) : filledHere;
  std::size_t index = 0;
  // The same order as `places` in draw(), which pairs corners and places by index alone.
  for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
    picture._corners[index] = roundedCorner(body, at, coverage[index], devicePixelRatio);
    ++index;
  }
  picture._body = std::move(body);
  return picture;
}

void PpRoundedPicture::draw(QPainter& painter) const {
  if (isNull()) return;
  const int corner = _cornerPixels;
  const int width = _body.width();
  const int height = _body.height();
  const auto copy = [&](const QRect& pixels) {
    // Corners that take up a whole side leave nothing between them: 24 pixels wide with corners of
    // 12 gives a strip of width 0.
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
