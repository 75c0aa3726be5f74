/*
 * Paints the tiles of the closed-eye grid along two routes. paintEyeTile copies a picture made
 * beforehand by prepareEyeTile, or, without one or at a scale other than 1, clips the tile, fits
 * the thumbnail and draws the marks on the spot. Both routes draw their marks through
 * paintEyeTileMarks, so a change there reaches both. EyeTileMarks is the snapshot of photo state a
 * prepared tile is made from, and its matches function tells whether that snapshot still holds.
 * The ring and the delete button are in neither the snapshot nor the prepared picture; they are
 * painted live on top.
 */
#include "page/eye_detection/eye_detection_tile_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "page/eye_detection/eye_tile_cover.h"

// Takes the larger of the two side ratios, so the photo overhangs the canvas on one axis and its
// offset there is negative. A 4000×3000 photo on a 100×100 canvas gives s = 0.0333 and a drawn
// width of 133.3, so dx = −16.7 and dy = 0; a region at x = 2000 lands at 66.7 − 16.7 = 50.
std::vector<QRectF> eyeRegionsOnCanvas(const std::vector<bridge::ClosedEyeRegion>& regions, QSizeF photo,
                                       QSizeF canvas) {
  std::vector<QRectF> placed;
  // Prevents a division by zero, and also catches the default QSizeF, whose sides are −1.
  if (photo.width() <= 0 || photo.height() <= 0) return placed;
  const double s = std::max(canvas.width() / photo.width(), canvas.height() / photo.height());
  const double dx = (canvas.width() - photo.width() * s) / 2;
  const double dy = (canvas.height() - photo.height() * s) / 2;
  placed.reserve(regions.size());
  for (const bridge::ClosedEyeRegion& region : regions)
    placed.emplace_back(region.x * s + dx, region.y * s + dy, region.width * s, region.height * s);
  return placed;
}

// QRect::right() is the last column inside the tile, hence the + 1. For a tile 100 wide at x = 0
// it is 99, so the button starts at 71, covers 71 to 94 and leaves five columns free.
QRect eyeTileDeleteRect(const QRect& tile) { return {tile.right() - 5 - 24 + 1, tile.top() + 5, 24, 22}; }

// The size follows from the text's metrics, so the badge grows up and to the left of the corner.
// The painter's font, pen and brush stay changed afterwards.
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

// Repeats the font and the padding of paintEyeClosedBadge so that the badge exactly fills the
// pixmap. A change of font size, weight or padding there must be made here too, or the badge is
// cut off or gains a margin.
QPixmap prepareEyeClosedBadge(qreal pixelRatio) {
  QFont font;
  font.setPointSizeF(10);
  font.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(QStringLiteral("闭眼")) + 8, metrics.height() + 2);
  QPixmap badge(size * pixelRatio);
  // Set before the painter opens, so that the painter works in logical units, as the badge's size
  // does.
  badge.setDevicePixelRatio(pixelRatio);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  paintEyeClosedBadge(painter, QPointF(size.width(), size.height()));
  return badge;
}

EyeTileMarks EyeTileMarks::of(const EyePhotoState& photo) {
  const bool shows = photo.showsRegions();
  return {.regions = shows ? photo.closedRegions : std::vector<bridge::ClosedEyeRegion>{},
          .photoSize = shows ? QSizeF(photo.imageWidth, photo.imageHeight) : QSizeF(),
          .badge = photo.checkedClosed(),
          .corrected = photo.manualClosed.has_value(),
          .unreadable = !photo.unreadable.isEmpty()};
}

// Compares against the same sources that EyeTileMarks::of reads, so a field added there needs its
// comparison here.
bool EyeTileMarks::matches(const EyePhotoState& photo) const {
  if (badge != photo.checkedClosed() || corrected != photo.manualClosed.has_value() ||
      unreadable != !photo.unreadable.isEmpty())
    return false;
  // With the regions hidden no rectangle depends on the photo's size, so a changed size does not
  // make the tile outdated.
  if (!photo.showsRegions()) return regions.empty();
  return regions == photo.closedRegions && photoSize == QSizeF(photo.imageWidth, photo.imageHeight);
}

namespace {

// Replaces the painter's clip and leaves it in place; the restore in paintEyeTile takes it away
// again.
void clipToEyeTile(QPainter& painter, const QRectF& tile) {
  QPainterPath clip;
  clip.addRoundedRect(tile, 4, 4);
  painter.setClipPath(clip);
}

void paintEyeTilePhoto(QPainter& painter, const QRectF& tile, const QImage* thumbnail, double scale) {
  painter.fillRect(tile, QColor(255, 255, 255, 13));
  if (!thumbnail || thumbnail->isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF source = thumbnail->size();
  // The cover fit is multiplied by the hover scale and kept centred. A 200×100 thumbnail on a
  // 100×100 tile at 1.03 is drawn 206×103, and the clip cuts off the overhang.
  const double cover = std::max(tile.width() / source.width(), tile.height() / source.height()) * scale;
  const QSizeF drawn = source * cover;
  const QRectF target(tile.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter.drawImage(target, *thumbnail);
}

void paintEyeTileMarks(QPainter& painter, const QRectF& tile, const EyeTileMarks& marks, double scale,
                       const QPixmap* badge) {
  if (!marks.regions.empty()) {
    // The canvas grows with the photo so that the rectangles stay on the eyes: a tile 100 wide at
    // 1.03 has a canvas of 103 that starts 1.5 left of the tile. The badge and the dot keep their
    // size and place.
    const QSizeF canvas = tile.size() * scale;
    const QPointF origin = tile.center() - QPointF(canvas.width() / 2, canvas.height() / 2);
    painter.setPen(QPen(QColor::fromRgba(kEyeClosedRed), 2));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& region : eyeRegionsOnCanvas(marks.regions, marks.photoSize, canvas))
      painter.drawRect(region.translated(origin));
  }
  if (marks.badge) {
    const QPointF corner(tile.right() - 4, tile.bottom() - 4);
    if (badge) {
      // The pixmap's size in logical units; its device pixels would shift the badge too far at a
      // ratio above 1.
      const QSizeF size = badge->deviceIndependentSize();
      painter.drawPixmap(corner - QPointF(size.width(), size.height()), *badge);
    } else {
      paintEyeClosedBadge(painter, corner);
    }
  }
  if (marks.unreadable) {
    painter.setPen(QColor(255, 255, 255, 153));
    painter.drawText(tile.adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("无法读取此文件"));
  }
  if (marks.corrected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kEyeCorrectionOrange));
    painter.drawEllipse(QRectF(tile.left() + 4, tile.top() + 4, 8, 8));
  }
}

void paintEyeTileRing(QPainter& painter, const QRectF& tile, double angle) {
  const QRectF box(tile.right() - 5 - 22, tile.top() + 5, 22, 22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(box, 11, 11);
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The minus sign
  // makes a growing angle turn the ring clockwise: 90 gives −1440, a start at six o'clock. The arc
  // spans three quarters of the circle.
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
  // A bin made of lines: the lid reaches 1.5 past the can on both sides, a handle 4 wide sits 2
  // above it, and the body is inset by 1.
  const QRectF can(button.center().x() - 4.5, button.center().y() - 3, 9, 9);
  painter.drawLine(QPointF(can.left() - 1.5, can.top()), QPointF(can.right() + 1.5, can.top()));
  painter.drawLine(QPointF(can.center().x() - 2, can.top() - 2), QPointF(can.center().x() + 2, can.top() - 2));
  painter.drawRect(can.adjusted(1, 1, -1, 0));
}

}  // namespace

EyeTileCorners EyeTileCorners::of(qreal pixelRatio) {
  EyeTileCorners corners;
  corners.pixelRatio = pixelRatio;
  const qreal radius = 4 * pixelRatio;
  // Rounded up so that a fractional radius still has its outermost pixel covered: a ratio of 1.1
  // gives a radius of 4.4 and a side of 5.
  corners.side = int(std::ceil(radius));
  // A ratio of zero or less leaves the quarters empty, and cut then does nothing.
  if (corners.side <= 0) return corners;
  QImage topLeft(corners.side, corners.side, QImage::Format_ARGB32_Premultiplied);
  topLeft.fill(Qt::black);
  {
    // The enclosing braces end this painter before the image is mirrored and moved.
    QPainter quarter(&topLeft);
    quarter.setRenderHint(QPainter::Antialiasing);
    // Clear erases in proportion to coverage, which leaves partly transparent pixels along the
    // arc. The black serves as a mask; its alpha alone matters.
    quarter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath outside;
    outside.addRect(0, 0, corners.side, corners.side);
    QPainterPath circle;
    // The full circle is centred at (radius, radius), so its upper left quarter falls into this
    // square.
    circle.addEllipse(QRectF(0, 0, 2 * radius, 2 * radius));
    quarter.fillPath(outside.subtracted(circle), Qt::black);
  }
  corners.topRight = topLeft.mirrored(true, false);
  corners.bottomLeft = topLeft.mirrored(false, true);
  corners.bottomRight = topLeft.mirrored(true, true);
  corners.topLeft = std::move(topLeft);
  return corners;
}

// DestinationIn multiplies the picture's pixels by the quarter's alpha and ignores its colour. The
// positions are device pixels, so this must run before the picture is given its pixel ratio.
void EyeTileCorners::cut(QImage& picture) const {
  if (side <= 0 || picture.width() < 2 * side || picture.height() < 2 * side) return;
  QPainter painter(&picture);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(QPoint(0, 0), topLeft);
  painter.drawImage(QPoint(picture.width() - side, 0), topRight);
  painter.drawImage(QPoint(0, picture.height() - side), bottomLeft);
  painter.drawImage(QPoint(picture.width() - side, picture.height() - side), bottomRight);
}

// The order matters: photo, then corners, then pixel ratio, then marks, which are laid out in
// logical units.
QPixmap prepareEyeTile(const QImage& thumbnail, const EyeTileMarks& marks, QSize tile, qreal pixelRatio,
                       const QPixmap* badge, const EyeTileCorners* corners) {
  const QSize deviceSize = (QSizeF(tile) * pixelRatio).toSize();
  QImage prepared(deviceSize, QImage::Format_ARGB32_Premultiplied);
  if (thumbnail.isNull() || deviceSize.isEmpty()) {
    prepared.fill(QColor(255, 255, 255, 13));
  } else if (!thumbnail.hasAlphaChannel()) {
    prepared = coverEyeTilePicture(thumbnail, deviceSize);  // covers its ground entirely
  } else {
    // A see-through thumbnail is blended over the ground, so the ground has to be there first.
    prepared.fill(QColor(255, 255, 255, 13));
    QPainter painter(&prepared);
    painter.drawImage(0, 0, coverEyeTilePicture(thumbnail, deviceSize));
  }
  // Quarters made for another ratio have the wrong radius, so a mismatch makes a set for this
  // call.
  if (corners && corners->pixelRatio == pixelRatio) {
    corners->cut(prepared);
  } else {
    EyeTileCorners::of(pixelRatio).cut(prepared);
  }
  prepared.setDevicePixelRatio(pixelRatio);
  {
    QPainter painter(&prepared);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(tile)));
    paintEyeTileMarks(painter, QRectF(QPointF(0, 0), QSizeF(tile)), marks, 1.0, badge);
  }
  return QPixmap::fromImage(std::move(prepared));
}

void paintEyeTile(QPainter& painter, const QRect& tile, const EyeTileLook& look) {
  if (!look.photo) return;
  const EyePhotoState& photo = *look.photo;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A prepared tile holds the marks of the moment it was made, while the other branch derives them
  // from the photo at every paint.
  if (look.prepared && look.scale == 1.0) {
    // Drawn pixel for pixel: without smoothing the painter copies it straight instead of resampling it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(tile.topLeft(), *look.prepared);
  } else {
    clipToEyeTile(painter, QRectF(tile));
    paintEyeTilePhoto(painter, QRectF(tile), look.thumbnail, look.scale);
    paintEyeTileMarks(painter, QRectF(tile), EyeTileMarks::of(photo), look.scale, look.badge);
  }
  if (photo.status == EyeStatus::Detecting) paintEyeTileRing(painter, QRectF(tile), look.ringAngle);
  if (look.removable) paintEyeTileDelete(painter, tile, look.deleteHovered);
  painter.restore();
}
