/*
 * Looks a picture up in Qt's process-wide QPixmapCache and runs the drawing callback only on a
 * miss, which can also come after the cache has evicted the entry. The callback is not part of the
 * key, so different looks need different names or states.
 */
#include "page/component/common/shared_drawn_picture.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

QPixmap sharedDrawnPicture(const QString& name, int state, QSize size, qreal ratio,
                           const std::function<void(QPainter&, const QRectF&)>& draw) {
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  if (pixels.isEmpty()) return {};
  const QString key = QStringLiteral("vexilo.%1.%2x%3.%4.%5")
                          .arg(name)
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(ratio)
                          .arg(state);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the callback works in device-independent units: 20 × 10 at
    // ratio 2 fills 40 × 20 pixels.
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter drawing(&drawn);
    draw(drawing, QRectF(QPointF(0, 0), QSizeF(size)));
    drawing.end();
    picture = QPixmap::fromImage(std::move(drawn));
    QPixmapCache::insert(key, picture);
  }
  return picture;
}
