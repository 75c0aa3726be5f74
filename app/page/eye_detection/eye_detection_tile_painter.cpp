#include "page/eye_detection/eye_detection_tile_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

std::vector<QRectF> eyeRegionsOnCanvas(const std::vector<bridge::ClosedEyeRegion>& regions, QSizeF photo,
                                       QSizeF canvas) {
  std::vector<QRectF> placed;
  if (photo.width() <= 0 || photo.height() <= 0) return placed;
  const double s = std::max(canvas.width() / photo.width(), canvas.height() / photo.height());
  const double dx = (canvas.width() - photo.width() * s) / 2;
  const double dy = (canvas.height() - photo.height() * s) / 2;
  placed.reserve(regions.size());
  for (const bridge::ClosedEyeRegion& region : regions)
    placed.emplace_back(region.x * s + dx, region.y * s + dy, region.width * s, region.height * s);
  return placed;
}

QRect eyeTileDeleteRect(const QRect& tile) { return {tile.right() - 5 - 24 + 1, tile.top() + 5, 24, 22}; }

void paintEyeClosedBadge(QPainter& painter, QPointF corner) {
  QFont font = painter.font();
  font.setPointSizeF(10);
  font.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("闭眼");
  const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
  const QRectF badge(corner - QPointF(size.width(), size.height()), size);
  QColor red = QColor::fromRgba(kEyeClosedRed);
  red.setAlphaF(0.85);
  painter.setPen(Qt::NoPen);
  painter.setBrush(red);
  painter.drawRoundedRect(badge, 3, 3);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

QPixmap prepareEyeClosedBadge(qreal pixelRatio) {
  QFont font;
  font.setPointSizeF(10);
  font.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(QStringLiteral("闭眼")) + 8, metrics.height() + 2);
  QPixmap badge(size * pixelRatio);
  badge.setDevicePixelRatio(pixelRatio);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  paintEyeClosedBadge(painter, QPointF(size.width(), size.height()));
  return badge;
}

namespace {

void paintEyeTilePhoto(QPainter& painter, const QRectF& tile, const EyeTileLook& look) {
  painter.fillRect(tile, QColor(255, 255, 255, 13));
  if (!look.thumbnail || look.thumbnail->isNull()) return;
  const QSizeF source = look.thumbnail->size();
  const double cover = std::max(tile.width() / source.width(), tile.height() / source.height()) * look.scale;
  const QSizeF drawn = source * cover;
  const QRectF target(tile.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter.drawImage(target, *look.thumbnail);
}

void paintEyeTileRegions(QPainter& painter, const QRectF& tile, const EyePhotoState& photo, double scale) {
  const QSizeF canvas = tile.size() * scale;
  const QPointF origin = tile.center() - QPointF(canvas.width() / 2, canvas.height() / 2);
  painter.setPen(QPen(QColor::fromRgba(kEyeClosedRed), 2));
  painter.setBrush(Qt::NoBrush);
  for (const QRectF& region : eyeRegionsOnCanvas(photo.closedRegions, QSizeF(photo.imageWidth, photo.imageHeight), canvas))
    painter.drawRect(region.translated(origin));
}

void paintEyeTileRing(QPainter& painter, const QRectF& tile, double angle) {
  const QRectF box(tile.right() - 5 - 22, tile.top() + 5, 22, 22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(box, 11, 11);
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(box.adjusted(5, 5, -5, -5), int(-angle * 16), 270 * 16);
}

void paintEyeTileDelete(QPainter& painter, const QRect& tile, bool hovered) {
  const QRect button = eyeTileDeleteRect(tile);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 153));
  painter.drawRoundedRect(button, 4, 4);
  QColor ink(255, 255, 255, hovered ? 255 : 153);
  painter.setPen(QPen(ink, 1.4));
  painter.setBrush(Qt::NoBrush);
  const QRectF can(button.center().x() - 4.5, button.center().y() - 3, 9, 9);
  painter.drawLine(QPointF(can.left() - 1.5, can.top()), QPointF(can.right() + 1.5, can.top()));
  painter.drawLine(QPointF(can.center().x() - 2, can.top() - 2), QPointF(can.center().x() + 2, can.top() - 2));
  painter.drawRect(can.adjusted(1, 1, -1, 0));
}

}  // namespace

QPixmap prepareEyeTilePhoto(const QImage& thumbnail, QSize tile, qreal pixelRatio) {
  QPixmap prepared(tile * pixelRatio);
  prepared.setDevicePixelRatio(pixelRatio);
  prepared.fill(Qt::transparent);
  QPainter painter(&prepared);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(tile)), 4, 4);
  painter.setClipPath(clip);
  paintEyeTilePhoto(painter, QRectF(QPointF(0, 0), QSizeF(tile)),
                    EyeTileLook{.photo = nullptr, .thumbnail = &thumbnail, .prepared = nullptr, .scale = 1.0,
                                .removable = false, .deleteHovered = false, .ringAngle = 0, .badge = nullptr});
  return prepared;
}

void paintEyeTile(QPainter& painter, const QRect& tile, const EyeTileLook& look) {
  if (!look.photo) return;
  const EyePhotoState& photo = *look.photo;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (look.prepared && look.scale == 1.0) {
    painter.drawPixmap(tile.topLeft(), *look.prepared);
    painter.setClipRect(tile);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(tile), 4, 4);
    painter.setClipPath(clip);
    paintEyeTilePhoto(painter, QRectF(tile), look);
  }
  if (photo.showsRegions()) paintEyeTileRegions(painter, QRectF(tile), photo, look.scale);
  if (photo.status == EyeStatus::Detecting) paintEyeTileRing(painter, QRectF(tile), look.ringAngle);
  if (photo.checkedClosed()) {
    const QPointF corner(tile.right() + 1 - 4, tile.bottom() + 1 - 4);
    if (look.badge) {
      const QSizeF size = look.badge->deviceIndependentSize();
      painter.drawPixmap(corner - QPointF(size.width(), size.height()), *look.badge);
    } else {
      paintEyeClosedBadge(painter, corner);
    }
  }
  if (photo.manualClosed) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kEyeCorrectionOrange));
    painter.drawEllipse(QRectF(tile.left() + 4, tile.top() + 4, 8, 8));
  }
  if (look.removable) paintEyeTileDelete(painter, tile, look.deleteHovered);
  painter.restore();
}
