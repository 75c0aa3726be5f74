/*
 * Draws the crop frame over a photo and, separately, a small rotate icon, both in the painter's
 * current coordinates. The frame is layered: the dimmed surround comes first, then the border,
 * grid and handles on top, so none of them is darkened. Both entry points save and restore the
 * painter, which lets the helpers change pens freely.
 */
#include "portrait_retouch/page/painters/pr_crop_overlay_painter.h"

#include <QImage>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

constexpr double kCornerMark = 20;
constexpr double kEdgeMark = 8;

void drawDimming(QPainter& painter, QSize size, const QRectF& rect) {
  // The hole is cut in a separate layer because clearing on the target painter would erase the
  // photo as well. The layer covers `size` from the origin, so `screenRect` must use the same
  // coordinates.
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(QColor::fromRgba(0xAA000000));
  {
    // The inner scope ends this painter before the layer is drawn.
    QPainter layerPainter(&layer);
    layerPainter.setCompositionMode(QPainter::CompositionMode_Clear);
    layerPainter.fillRect(rect, Qt::transparent);
  }
  painter.drawImage(QPoint(0, 0), layer);
}

void drawThirds(QPainter& painter, const QRectF& r) {
  QColor grid(Qt::white);
  grid.setAlphaF(0.4);
  painter.setPen(QPen(grid, 0.5));
  for (int i = 1; i <= 2; ++i) {
    const double x = r.left() + r.width() * i / 3;
    const double y = r.top() + r.height() * i / 3;
    painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

void drawHandles(QPainter& painter, const QRectF& r) {
  painter.setPen(QPen(Qt::white, 3));
  // The signs point each corner's two strokes into the rectangle: the top right one runs left (-1)
  // and down (1).
  const struct {
    QPointF corner;
    double sx;
    double sy;
  } corners[] = {{r.topLeft(), 1, 1}, {r.topRight(), -1, 1}, {r.bottomLeft(), 1, -1}, {r.bottomRight(), -1, -1}};
  for (const auto& c : corners) {
    painter.drawLine(c.corner, c.corner + QPointF(c.sx * kCornerMark, 0));
    painter.drawLine(c.corner, c.corner + QPointF(0, c.sy * kCornerMark));
  }
  const QPointF c = r.center();
  painter.drawLine(QPointF(c.x() - kEdgeMark, r.top()), QPointF(c.x() + kEdgeMark, r.top()));
  painter.drawLine(QPointF(c.x() - kEdgeMark, r.bottom()), QPointF(c.x() + kEdgeMark, r.bottom()));
  painter.drawLine(QPointF(r.left(), c.y() - kEdgeMark), QPointF(r.left(), c.y() + kEdgeMark));
  painter.drawLine(QPointF(r.right(), c.y() - kEdgeMark), QPointF(r.right(), c.y() + kEdgeMark));
}

QPointF onCircle(QPointF centre, double radius, double angle) {
  return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

// A head at the arc's end, pointing along `direction` (radians), away from the arc.
void drawArrowHead(QPainter& painter, QPointF tip, double direction) {
  constexpr double kHead = 4.5;
  // The two rear corners lie about 29 degrees (0.5 radians) to either side of the reversed
  // direction.
  const double back = direction + std::numbers::pi;
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip + QPointF(std::cos(back + 0.5), std::sin(back + 0.5)) * kHead);
  head.lineTo(tip + QPointF(std::cos(back - 0.5), std::sin(back - 0.5)) * kHead);
  head.closeSubpath();
  painter.fillPath(head, Qt::white);
}

}  // namespace

void prPaintCropOverlay(QPainter& painter, QSize size, const QRectF& screenRect) {
  painter.save();
  drawDimming(painter, size, screenRect);
  painter.setRenderHint(QPainter::Antialiasing);
  // A brush left set by the caller would otherwise fill the crop area when the border is drawn.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawRect(screenRect);
  drawThirds(painter, screenRect);
  drawHandles(painter, screenRect);
  painter.restore();
}

void prPaintRotateIcon(QPainter& painter, QPointF topLeft) {
  // With y pointing down, the arc starts just left of the top and sweeps clockwise to 1.0 radian,
  // at the lower right.
  constexpr double kStart = -1.8;
  constexpr double kSweep = 2.8;
  const double radius = 0.38 * kPrRotateIconSide;
  const QPointF centre = topLeft + QPointF(kPrRotateIconSide / 2, kPrRotateIconSide / 2);
  QPainterPath arc;
  arc.moveTo(onCircle(centre, radius, kStart));
  constexpr int kSteps = 24;
  // Each of the 24 straight steps is about 0.9 pixels long at radius 7.6, short enough to look
  // round.
  for (int i = 1; i <= kSteps; ++i) arc.lineTo(onCircle(centre, radius, kStart + kSweep * i / kSteps));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // The wider dark stroke goes first and leaves a rim of (3 - 1.6) / 2 = 0.7 pixels around the
  // white one, which keeps the icon visible on bright photos.
  painter.setPen(QPen(QColor::fromRgba(0x66000000), 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(arc);
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(arc);
  const double halfPi = std::numbers::pi / 2;
  // The heads follow the tangent: a quarter turn ahead of the radius at the end, a quarter turn
  // behind it at the start, so they point away from each other.
  drawArrowHead(painter, onCircle(centre, radius, kStart + kSweep), kStart + kSweep + halfPi);
  drawArrowHead(painter, onCircle(centre, radius, kStart), kStart - halfPi);
  painter.restore();
}
