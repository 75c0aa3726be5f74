/*
 * Maps boxes drawn in the viewport to photo pixels. addFaceEffectiveTransform picks the transform,
 * viewportDragToImageRect undoes it with (point - offset) / scale, and addFaceSelectionInViewport
 * only orders the corners for painting, staying in viewport coordinates.
 */
#include "page/component/common/add_face_region_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double clampBetween(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// Tolerates rounding: a reported width of 1999.6 matches a photo width of 2000, while 1999 does
// not.
bool near(double a, double b) { return std::abs(a - b) < 1; }

}  // namespace

std::optional<QRectF> viewportDragToImageRect(QPointF a, QPointF b, QSize imageSize,
                                              const ZoomableViewportTransform& transform, double minBoxPx) {
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (!(transform.scale > 0)) return std::nullopt;
  const QPointF p = (a - transform.offset) / transform.scale;
  const QPointF q = (b - transform.offset) / transform.scale;
  // Ordering the corners first lets the drag run in any direction. With scale 0.5 and offset 100,
  // x from 80 to 200 becomes -40 to 200 and is cut to 0 to 200.
  const double left = clampBetween(std::min(p.x(), q.x()), 0, imageSize.width());
  const double right = clampBetween(std::max(p.x(), q.x()), 0, imageSize.width());
  const double top = clampBetween(std::min(p.y(), q.y()), 0, imageSize.height());
  const double bottom = clampBetween(std::max(p.y(), q.y()), 0, imageSize.height());
  if (right - left < minBoxPx || bottom - top < minBoxPx) return std::nullopt;
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

ZoomableViewportTransform addFaceEffectiveTransform(QSize imageSize, const std::optional<ZoomableViewportTransform>& reported,
                                                    QSizeF overlaySize) {
  if (reported && near(reported->contentSize.width(), imageSize.width()) &&
      near(reported->contentSize.height(), imageSize.height()) &&
      near(reported->viewportSize.width(), overlaySize.width()) &&
      near(reported->viewportSize.height(), overlaySize.height())) {
    return *reported;
  }
  double scale = 1;
  if (imageSize.width() > 0 && imageSize.height() > 0) {
    // Fits by height, then by width if that is too wide. A 4000x3000 photo in 800x800 would be
    // about 1067 wide, so the scale becomes 0.2 and the offset (0, 100).
    scale = overlaySize.height() / imageSize.height();
    if (imageSize.width() * scale > overlaySize.width()) scale = overlaySize.width() / imageSize.width();
  }
  const QPointF offset((overlaySize.width() - imageSize.width() * scale) / 2,
                       (overlaySize.height() - imageSize.height() * scale) / 2);
  return {scale, offset, scale, overlaySize, QSizeF(imageSize)};
}

std::optional<QRectF> addFaceSelectionInViewport(const std::optional<QPointF>& start,
                                                 const std::optional<QPointF>& current) {
  if (!start || !current) return std::nullopt;
  return QRectF(QPointF(std::min(start->x(), current->x()), std::min(start->y(), current->y())),
                QPointF(std::max(start->x(), current->x()), std::max(start->y(), current->y())));
}
