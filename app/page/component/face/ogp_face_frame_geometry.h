// Where a photo and the frames of its faces are drawn: the photo fitted whole and centred in its container,
// and each face box grown by 15 photo pixels a side and squared about its centre. The group photo tools
// (best group photo, roster) share it.
#pragma once

#include <QRectF>
#include <QSizeF>

#include "app_export.h"

APP_EXPORT QRectF ogpCalculateImageRect(const QSizeF& imageSize, const QSizeF& containerSize);
// The square frame of the box (x, y, w, h in photo pixels) in the space of the drawn photo; only the
// horizontal scale is used, for both axes.
APP_EXPORT QRectF ogpCalculateFaceRectFromBox(const QRectF& imageRect, const QSizeF& imageSize, double x, double y, double w,
                                              double h);

// The frame of any face record with the box fields x, y, width and height.
template <class Face>
QRectF ogpCalculateFaceRect(const Face& face, const QRectF& imageRect, const QSizeF& imageSize) {
  return ogpCalculateFaceRectFromBox(imageRect, imageSize, face.x, face.y, face.width, face.height);
}
