/*
 * Works out where an image goes in a box: the fit gives its size, then the alignment shares out
 * the room left over, which is negative where the image is larger than the box. A separate
 * function cuts real pixels to cover a size, always centred.
 */
#include "page/component/common/image_fit.h"

#include <QImage>

#include <algorithm>

namespace {

QSizeF fittedSize(QSizeF image, QSizeF box, ImageFit fit) {
  switch (fit) {
    case ImageFit::Fill:
      return box;
    case ImageFit::Contain:
      return image.scaled(box, Qt::KeepAspectRatio);
    case ImageFit::Cover:
      return image.scaled(box, Qt::KeepAspectRatioByExpanding);
    case ImageFit::FitWidth:
      // A 400 × 200 image in a box 100 wide becomes 100 × 50. The divisor is at least 1, so a
      // width of 0 does not divide by zero.
      return {box.width(), image.height() * box.width() / std::max<qreal>(image.width(), 1)};
    case ImageFit::FitHeight:
      return {image.width() * box.height() / std::max<qreal>(image.height(), 1), box.height()};
    case ImageFit::ScaleDown:
      if (image.width() > box.width() || image.height() > box.height()) return image.scaled(box, Qt::KeepAspectRatio);
      return image;
    case ImageFit::None:
      break;
  }
  return image;
}

// 0 at the start edge, 0.5 centred, 1 at the end edge.
qreal alignmentShare(Qt::Alignment alignment, Qt::Alignment start, Qt::Alignment end) {
  // The start edge is tested first, so it wins if both flags are set.
  if (alignment & start) return 0;
  if (alignment & end) return 1;
  return 0.5;
}

}  // namespace

QRectF fittedRect(QSizeF image, const QRectF& box, ImageFit fit, Qt::Alignment alignment) {
  const QSizeF size = fittedSize(image, box.size(), fit);
  // Centred, an image 200 wide in a box 100 wide that starts at 0 begins at (100 - 200) * 0.5 =
  // -50, overhanging equally on both sides.
  const qreal x = box.left() + (box.width() - size.width()) * alignmentShare(alignment, Qt::AlignLeft, Qt::AlignRight);
  const qreal y = box.top() + (box.height() - size.height()) * alignmentShare(alignment, Qt::AlignTop, Qt::AlignBottom);
  return {x, y, size.width(), size.height()};
}

QImage imageCutToCover(const QImage& image, QSize pixels) {
  if (image.isNull() || pixels.isEmpty()) return {};
  const QImage covering = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // For 100 × 100 pixels, a 400 × 200 image is first scaled to 200 × 100, and the cut then starts
  // at x = 50.
  const QPoint corner((covering.width() - pixels.width()) / 2, (covering.height() - pixels.height()) / 2);
  return covering.copy(QRect(corner, pixels));
}
