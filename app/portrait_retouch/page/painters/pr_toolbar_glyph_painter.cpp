/*
 * Draws one toolbar glyph straight in the caller's coordinates, with offsets and stroke widths
 * taken as fractions of the box so the shape scales with it. The entry point saves the painter,
 * picks the glyph and restores the painter. Each branch therefore sets its own pen and brush and
 * need not undo them.
 */
#include "portrait_retouch/page/painters/pr_toolbar_glyph_painter.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintRefresh(QPainter& painter, const QRectF& box, const QColor& colour) {
  const QRectF ring = box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15);
  painter.setPen(QPen(colour, box.width() / 10, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
  // runs from 60 to 350 degrees, leaving a 70 degree gap. The arrow point below sits at its 60
  // degree end: cos 60 is 0.5, and (1 - sin 60) / 2 is about 0.067 of the ring's height.
  painter.drawArc(ring, 60 * 16, 290 * 16);
  // The arrowhead at the arc's open end, pointing along it.
  const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.067);
  const double head = box.width() * 0.22;
  QPainterPath arrow;
  arrow.moveTo(tip + QPointF(head * 0.6, -head * 0.5));
  arrow.lineTo(tip + QPointF(-head * 0.2, head * 0.1));
  arrow.lineTo(tip + QPointF(head * 0.7, head * 0.55));
  painter.drawPath(arrow);
}

// Three slider rows at 0.25, 0.5 and 0.75 of the height, the middle knob set to the right and the
// outer two to the left.
void paintPresets(QPainter& painter, const QRectF& box, const QColor& colour) {
  painter.setPen(QPen(colour, box.width() / 12, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(colour);
  for (int row = 0; row < 3; ++row) {
    const double y = box.top() + box.height() * (0.25 + 0.25 * row);
    painter.drawLine(QPointF(box.left() + box.width() * 0.15, y), QPointF(box.right() - box.width() * 0.15, y));
    const double knob = box.left() + box.width() * (row == 1 ? 0.65 : 0.35);
    // Both radii come from the width, so the knob stays round even if the box is not square.
    painter.drawEllipse(QPointF(knob, y), box.width() * 0.09, box.width() * 0.09);
  }
}

void paintChevron(QPainter& painter, const QRectF& box, const QColor& colour) {
  painter.setPen(QPen(colour, box.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF{QPointF(box.left() + box.width() * 0.2, box.top() + box.height() * 0.38),
                                 QPointF(box.center().x(), box.top() + box.height() * 0.65),
                                 QPointF(box.right() - box.width() * 0.2, box.top() + box.height() * 0.38)});
}

void paintColorWheel(QPainter& painter, const QRectF& box) {
  // The sweep starts at the top and runs counterclockwise.
  QConicalGradient sweep(box.center(), 90);
  // Red stands at both ends so the sweep closes without a visible seam.
  const QColor hues[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
  constexpr int kStops = 7;
  for (int i = 0; i < kStops; ++i) {
    QColor hue = hues[i];
    hue.setAlphaF(0.5);
    // Dividing by kStops - 1 puts the last stop at exactly 1; green, at index 2, falls at 2 / 6.
    // kStops must match the length of hues.
    sweep.setColorAt(static_cast<double>(i) / (kStops - 1), hue);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(sweep);
  painter.drawEllipse(box);
}

}  // namespace

void paintPrToolbarGlyph(QPainter& painter, PrToolbarGlyph glyph, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case PrToolbarGlyph::Refresh:
      paintRefresh(painter, box, colour);
      break;
    case PrToolbarGlyph::Presets:
      paintPresets(painter, box, colour);
      break;
    case PrToolbarGlyph::Chevron:
      paintChevron(painter, box, colour);
      break;
    case PrToolbarGlyph::WholeEffect:
      // No pen, so the disc stays at 80 percent of the box without a stroke widening it.
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1));
      break;
    case PrToolbarGlyph::ColorWheel:
      paintColorWheel(painter, box);
      break;
  }
  painter.restore();
}
