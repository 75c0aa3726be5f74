/*
 * Draws each toolbar symbol from shares of its box, so one set of proportions serves all sizes.
 * paintOgpGlyph prepares the shared pen and an empty brush, then hands over to the helper for the
 * symbol or draws it directly. The helpers rely on that setup and set no pen or brush themselves.
 * The caller's painter state is restored at the end.
 */
#include "optimal_group_photo/preview/ogp_toolbar_glyphs.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Ten points alternate between the outer and inner radius in steps of 36°. The first is at -90°,
// which points up because y grows downwards. A box 14 wide gives radii of 7 and 2.94. The height
// affects only the centre, so the box should be square.
QPolygonF starPolygon(const QRectF& box) {
  QPolygonF star;
  const QPointF centre = box.center();
  const double outer = box.width() / 2;
  const double inner = outer * 0.42;
  for (int i = 0; i < 10; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double radius = i % 2 == 0 ? outer : inner;
    star << centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
  }
  return star;
}

// A curved arrow: three quarters of a circle ending in a head; `clockwise` turns it into redo.
void paintCurvedArrow(QPainter& painter, const QRectF& box, bool clockwise) {
  const QRectF ring = box.adjusted(box.width() * 0.18, box.height() * 0.22, -box.width() * 0.18, -box.height() * 0.1);
  QPainterPath arc;
  // Qt measures arc angles counter-clockwise from three o'clock. Undo starts at the upper left and
  // redo at the upper right; both run over the top and end at the bottom, at -90° and 270°, which
  // makes them mirror images.
  const double start = clockwise ? 30 : 150;
  const double sweep = clockwise ? 240 : -240;
  arc.arcMoveTo(ring, start);
  arc.arcTo(ring, start, sweep);
  painter.drawPath(arc);
  QPainterPath head;
  QPointF tip;
  // This path is never drawn; it only yields the arc's start point, where the arrow head sits.
  head.arcMoveTo(ring, start);
  tip = head.currentPosition();
  const double arm = box.width() * 0.22;
  // Mirrors the horizontal stroke of the head along with the arc; the vertical stroke goes up in
  // both cases.
  const double side = clockwise ? -1 : 1;
  painter.drawLine(tip, tip + QPointF(side * arm, 0));
  painter.drawLine(tip, tip + QPointF(0, -arm));
}

void paintPencil(QPainter& painter, const QRectF& box) {
  const QRectF inner = box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15);
  QPainterPath body;
  // The width of the shaft, measured along the sides of the inner box. A box of 20 gives an inner
  // box of 14 and a width of 2.8. The outline tapers to the bottom left corner and is cut off
  // diagonally at the top right.
  const double w = inner.width() * 0.2;
  body.moveTo(inner.bottomLeft());
  body.lineTo(inner.left(), inner.bottom() - w);
  body.lineTo(inner.right() - w, inner.top());
  body.lineTo(inner.right(), inner.top() + w);
  body.lineTo(inner.left() + w, inner.bottom());
  body.closeSubpath();
  painter.drawPath(body);
}

void paintFaceBox(QPainter& painter, const QRectF& box) {
  const QRectF inner = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12);
  // Used for both arms of every bracket; in a square, two arms take 56 % of a side and leave 44 %
  // open.
  const double corner = inner.width() * 0.28;
  // Four corner brackets and a head inside.
  painter.drawPolyline(QPolygonF{inner.topLeft() + QPointF(0, corner), inner.topLeft(), inner.topLeft() + QPointF(corner, 0)});
  painter.drawPolyline(QPolygonF{inner.topRight() - QPointF(corner, 0), inner.topRight(), inner.topRight() + QPointF(0, corner)});
  painter.drawPolyline(QPolygonF{inner.bottomLeft() - QPointF(0, corner), inner.bottomLeft(), inner.bottomLeft() + QPointF(corner, 0)});
  painter.drawPolyline(QPolygonF{inner.bottomRight() - QPointF(corner, 0), inner.bottomRight(), inner.bottomRight() - QPointF(0, corner)});
  const QPointF centre = inner.center();
  // The last two arguments are radii, so the head is 40 % of the frame's width and 48 % of its
  // height, raised a little above the centre.
  painter.drawEllipse(centre - QPointF(0, inner.height() * 0.06), inner.width() * 0.2, inner.height() * 0.24);
}

void paintRestore(QPainter& painter, const QRectF& box) {
  const QRectF ring = box.adjusted(box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18, -box.height() * 0.18);
  QPainterPath arc;
  arc.arcMoveTo(ring, 100);
  // Runs counter-clockwise from 100°, just left of the top, to 390°, which is 30°, leaving a gap
  // of 70° at the upper right. The head sits at the start.
  arc.arcTo(ring, 100, 290);
  painter.drawPath(arc);
  QPainterPath head;
  head.arcMoveTo(ring, 100);
  const QPointF tip = head.currentPosition();
  const double arm = box.width() * 0.2;
  painter.drawLine(tip, tip + QPointF(-arm, -arm * 0.2));
  painter.drawLine(tip, tip + QPointF(arm * 0.2, -arm));
}

void paintPeople(QPainter& painter, const QRectF& box) {
  const double w = box.width();
  const double h = box.height();
  // `cx` is the head's centre as a share of the box width. A smaller scale also lowers the head:
  // 0.8 puts it at 0.34 of the height instead of 0.32.
  const auto person = [&](double cx, double scale) {
    const QPointF head(box.left() + cx * w, box.top() + h * (0.32 + (1 - scale) * 0.1));
    painter.drawEllipse(head, w * 0.13 * scale, w * 0.13 * scale);
    QPainterPath shoulders;
    const QRectF body(head.x() - w * 0.24 * scale, head.y() + w * 0.2 * scale, w * 0.48 * scale, h * 0.5 * scale);
    shoulders.moveTo(body.left(), box.bottom() - h * 0.12);
    shoulders.arcTo(body, 180, -180);
    painter.drawPath(shoulders);
  };
  // The shoulders overlap; with an empty brush neither figure hides the other.
  person(0.38, 1.0);
  person(0.7, 0.8);
}

}  // namespace

void paintOgpGlyph(QPainter& painter, OgpGlyph glyph, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A box of 14 gives a line of about 1.17; below 12 the line stays at 1 so that it does not fade.
  const double line = std::max(1.0, box.width() / 12);
  painter.setPen(QPen(colour, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case OgpGlyph::star:
      // Without an outline the star's points stay within the radius computed for them.
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawPolygon(starPolygon(box));
      break;
    case OgpGlyph::edit:
      paintPencil(painter, box);
      break;
    case OgpGlyph::undo:
      paintCurvedArrow(painter, box, false);
      break;
    case OgpGlyph::redo:
      paintCurvedArrow(painter, box, true);
      break;
    case OgpGlyph::faceBox:
      paintFaceBox(painter, box);
      break;
    case OgpGlyph::restore:
      paintRestore(painter, box);
      break;
    case OgpGlyph::people:
      paintPeople(painter, box);
      break;
    case OgpGlyph::close: {
      const QRectF cross = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
      painter.drawLine(cross.topLeft(), cross.bottomRight());
      painter.drawLine(cross.topRight(), cross.bottomLeft());
      break;
    }
  }
  painter.restore();
}
