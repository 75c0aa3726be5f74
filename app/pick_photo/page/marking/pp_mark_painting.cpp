/*
 * Paints the round select mark and the square compare box into a given rectangle, saving and
 * restoring the painter so that the caller's pen, brush and hints are unchanged. The signs inside
 * the select mark scale with its box, while the compare box's tick has fixed offsets.
 */
#include "pick_photo/page/marking/pp_mark_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// In a box of 24 at the origin the tick runs from (6.72, 12.48) through (10.56, 16.32) to (17.76,
// 8.64) with a pen of 2; below a width of 18 the pen stays at 1.5.
void paintCheck(QPainter& painter, const QRectF& box) {
  QPainterPath check;
  check.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
  check.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.68);
  check.lineTo(box.left() + box.width() * 0.74, box.top() + box.height() * 0.36);
  painter.setPen(QPen(Qt::black, std::max(1.5, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The disc's brush is still set here, and drawPath would fill the open bend of the tick with it.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);
}

void paintCross(QPainter& painter, const QRectF& box) {
  // A 14-unit cross in a 24-unit mark.
  const double half = box.width() * 7 / 24 / 2;
  const QPointF centre = box.center();
  painter.setPen(QPen(Qt::white, std::max(1.5, box.width() / 14), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
  painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

}  // namespace

void ppPaintSelectMark(QPainter& painter, const QRectF& box, PpSelectMarkLook look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn in by half the 1.5 pen, so that the outline's outer edge just meets the box instead of
  // crossing it.
  const QRectF disc = box.adjusted(0.75, 0.75, -0.75, -0.75);
  const QColor green = QColor::fromRgba(kPpPickGreen);
  switch (look) {
    case PpSelectMarkLook::Unselected:
      painter.setPen(QPen(Qt::white, 1.5));
      painter.setBrush(QColor(0, 0, 0, 77));
      painter.drawEllipse(disc);
      break;
    case PpSelectMarkLook::Selected:
      painter.setPen(QPen(green, 1.5));
      painter.setBrush(green);
      painter.drawEllipse(disc);
      paintCheck(painter, box);
      break;
    case PpSelectMarkLook::SelectedToRemove:
      // This look has no outline, so its disc ends 0.75 inside the box; paintCross then sets a pen
      // of its own.
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, 77));
      painter.drawEllipse(disc);
      paintCross(painter, box);
      break;
  }
  painter.restore();
}

void ppPaintCompareBox(QPainter& painter, const QRectF& box, bool compared) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(compared ? Qt::NoPen : QPen(Qt::white, 1.2));
  painter.setBrush(compared ? QColor(Qt::white) : QColor(0, 0, 0, 140));
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  if (compared) {
    painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Measured from the box's top left corner, from 5 to 14 across and 6.5 to 13 down, so a box of
    // another size needs other numbers.
    painter.drawPolyline(QPolygonF{box.topLeft() + QPointF(5, 9.5), box.topLeft() + QPointF(8.5, 13),
                                   box.topLeft() + QPointF(14, 6.5)});
  }
  painter.restore();
}
