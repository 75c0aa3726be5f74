/*
 * Plain conversions without state, for the overlay's coordinates and for the name of the photo.
 */
#include "optimal_group_photo/preview/ogp_overlay_geometry.h"

#include "page/component/face/ogp_face_frame_geometry.h"

QRectF ogpContentRectToImagePixels(const QRectF& contentRect, std::optional<std::int64_t> storedWidth,
                                   std::optional<std::int64_t> storedHeight, QSizeF contentSize) {
  if (contentSize.width() <= 0 || contentSize.height() <= 0) return contentRect;
  // A photo stored 4000 wide and drawn 800 wide gives a factor of 5, so a left edge at 10 lands on
  // pixel 50.
  const double sx = double(storedWidth.value_or(1)) / contentSize.width();
  const double sy = double(storedHeight.value_or(1)) / contentSize.height();
  return {contentRect.left() * sx, contentRect.top() * sy, contentRect.width() * sx, contentRect.height() * sy};
}

std::optional<QPointF> ogpPhotoCenterInViewport(const std::optional<ZoomableViewportTransform>& transform,
                                                QSizeF logicalSize, QSizeF contentSize) {
  if (!transform) return std::nullopt;
  // The centre is scaled first and shifted after, as the offset is added unscaled.
  return transform->offset + ogpCalculateImageRect(logicalSize, contentSize).center() * transform->scale;
}

QString ogpPreviewImageFileName(const QString& path) {
  QString normalised = path;
  normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Without a slash the whole text is the name; a path ending in a slash gives an empty one.
  const qsizetype slash = normalised.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? normalised : normalised.mid(slash + 1);
}
