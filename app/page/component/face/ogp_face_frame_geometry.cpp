#include "page/component/face/ogp_face_frame_geometry.h"

#include <algorithm>

namespace {

constexpr double kOgpFaceFrameMargin = 15;

}  // namespace

QRectF ogpCalculateImageRect(const QSizeF& imageSize, const QSizeF& containerSize) {
  const double scale =
      std::min(containerSize.width() / imageSize.width(), containerSize.height() / imageSize.height());
  const QSizeF fitted = imageSize * scale;
  return {(containerSize.width() - fitted.width()) / 2, (containerSize.height() - fitted.height()) / 2, fitted.width(),
          fitted.height()};
}

QRectF ogpCalculateFaceRectFromBox(const QRectF& imageRect, const QSizeF& imageSize, double x, double y, double w,
                                   double h) {
  const double scale = imageRect.width() / imageSize.width();
  const double grownWidth = (w + 2 * kOgpFaceFrameMargin) * scale;
  const double grownHeight = (h + 2 * kOgpFaceFrameMargin) * scale;
  const double grownLeft = imageRect.left() + (x - kOgpFaceFrameMargin) * scale;
  const double grownTop = imageRect.top() + (y - kOgpFaceFrameMargin) * scale;
  const double side = std::max(grownWidth, grownHeight);
  return {grownLeft + grownWidth / 2 - side / 2, grownTop + grownHeight / 2 - side / 2, side, side};
}
