/*
 * Computes the preview's sizes in logical pixels, the transform that turns the content, and the
 * crop box cut from the turned result.
 */
#include "portrait_retouch/page/preview/pr_preview_geometry.h"

#include <algorithm>
#include <cmath>

QSizeF prPreviewSizeFromOriginal(int width, int height, double devicePixelRatio) {
  const int longer = std::max(width, height);
  if (width > 0 && height > 0 && longer > kPrPreviewMaxSide) {
    // 6000 × 4000 at ratio 2 shrinks by a third to 2000 × 1333, which is 1000 × 667 logical.
    const double shrink = static_cast<double>(kPrPreviewMaxSide) / longer;
    return {width * shrink / devicePixelRatio, height * shrink / devicePixelRatio};
  }
  return {width / devicePixelRatio, height / devicePixelRatio};
}

PrTurnedContent applyPrFlipRotateTransform(QSizeF size, bool flipH, bool flipV, int quarterTurns,
                                           double angleDegrees) {
  // The mask also wraps negative counts: -1 & 3 is 3.
  const int turns = quarterTurns & 3;
  const QSizeF turned = turns % 2 == 1 ? size.transposed() : size;
  // Built from the outside in: QTransform applies the last call first.
  QTransform transform;
  // The last translate puts the content's centre at the origin, where it is mirrored and turned;
  // this one moves it to the centre of the turned box.
  transform.translate(turned.width() / 2, turned.height() / 2);
  if (angleDegrees != 0) transform.rotate(angleDegrees);
  if (turns != 0) transform.rotate(90.0 * turns);
  transform.scale(flipH ? -1 : 1, flipV ? -1 : 1);
  transform.translate(-size.width() / 2, -size.height() / 2);
  return {turned, transform};
}

std::optional<PrCropClip> prCropClip(QSizeF turned, const PrCropValues& crop) {
  if (crop.left == 0 && crop.top == 0 && crop.right == 1 && crop.bottom == 1) return std::nullopt;
  // Left 0.25 and right 0.75 of a width of 800 give a box 400 wide starting at 200.
  return PrCropClip{QSizeF((crop.right - crop.left) * turned.width(), (crop.bottom - crop.top) * turned.height()),
                    QPointF(crop.left * turned.width(), crop.top * turned.height())};
}

double prScreenPixelsPerPhotoPixel(QSizeF laidOut, double devicePixelRatio, PrPixelSize photo) {
  // The longer sides, which a quarter turn of either leaves alike.
  const double shown = std::max(laidOut.width(), laidOut.height()) * devicePixelRatio;
  const double own = std::max(photo.width, photo.height);
  return shown > 0 && own > 0 ? shown / own : 1.0;
}

// 0.125 gives "13%".
QString prZoomLabel(double scale) { return QString::number(static_cast<long long>(std::round(scale * 100))) + QLatin1Char('%'); }
