/*
 * Reads the pixel size out of an image URL's text and builds on it: one side appends a resize
 * instruction capped at the image's own width, the other works out a display height. Nothing is
 * fetched.
 */
#include "utils/cloud_image_url.h"

#include <QStringList>

#include "utils/app_overlay_context.h"

namespace {

constexpr qreal kShownWidth = 440;

}  // namespace

namespace CommonUtil {

QString scaleImage(const QString& url, qreal width) { return scaleImageAtRatio(url, width, appOverlayPixelRatio()); }

QString scaleImageAtRatio(const QString& url, qreal width, qreal pixelRatio) {
  qreal requested = width * pixelRatio;
  const QStringList parts = url.split(QLatin1Char('-'));
  if (parts.size() >= 3) {
    const QStringList size = parts[parts.size() - 2].split(QLatin1Char('x'));
    bool isInteger = false;
    const int imageWidth = size.size() == 2 ? size[0].toInt(&isInteger) : 0;
    // 440 wide at ratio 3 asks for 1320, but "…-1080x1920-…" caps it at 1080. Without a readable
    // width the request stays uncapped.
    if (isInteger && requested > imageWidth) requested = imageWidth;  // never more than the image has
  }
  // A URL that already has a query gets the instruction as a further parameter.
  const QLatin1Char separator(url.contains(QLatin1Char('?')) ? '&' : '?');
  return url + separator + QStringLiteral("imageMogr2/auto-orient/thumbnail/") +
         QString::number(static_cast<qint64>(requested)) + QStringLiteral("x/q/80");
}

QString getSizeStr(const QString& url) {
  const QStringList parts = url.split(QLatin1Char('-'));
  return parts.size() >= 2 ? parts[parts.size() - 2] : QStringLiteral("720x720");
}

qreal getPhotoHeight(const QString& url) {
  const QStringList size = getSizeStr(url).split(QLatin1Char('x'));
  bool widthOk = false;
  bool heightOk = false;
  const int width = size.first().toInt(&widthOk);
  const int height = size.last().toInt(&heightOk);
  // Also keeps a zero width out of the division below.
  if (!widthOk || !heightOk || width <= 0) return kShownWidth;
  // "1080x1920" gives 1920 * 440 / 1080, about 782; the qreal constant keeps the division
  // fractional.
  return height * kShownWidth / width;
}

}  // namespace CommonUtil
