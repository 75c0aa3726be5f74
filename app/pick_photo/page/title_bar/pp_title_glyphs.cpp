/*
 * Paints the title bar's icons onto transparent pixmaps from coordinates given as fractions of the
 * side, so one outline serves any size. render opens the painter, sets pen and scale, and passes
 * both to the helper of the requested glyph. The helpers choose no colour or width; they draw with
 * the pen and brush they find.
 */
#include "pick_photo/page/title_bar/pp_title_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace pp_title_glyphs {

namespace {

void drawShare(QPainter& painter, double s) {
  const QPointF a(0.75 * s, 0.2 * s), b(0.25 * s, 0.5 * s), c(0.75 * s, 0.8 * s);
  painter.drawLine(a, b);
  painter.drawLine(b, c);
  for (const QPointF& at : {a, b, c}) painter.drawEllipse(at, 0.11 * s, 0.11 * s);
}

void drawPlay(QPainter& painter, double s) {
  painter.drawPolygon(QPolygonF{QPointF(0.28 * s, 0.18 * s), QPointF(0.82 * s, 0.5 * s), QPointF(0.28 * s, 0.82 * s)});
}

void drawDisplay(QPainter& painter, double s) {
  const double cell = 0.34 * s;
  for (const QPointF& at : {QPointF(0.12, 0.12), QPointF(0.54, 0.12), QPointF(0.12, 0.54), QPointF(0.54, 0.54)})
    painter.drawRoundedRect(QRectF(at * s, QSizeF(cell, cell)), 0.05 * s, 0.05 * s);
}

void drawFilter(QPainter& painter, double s) {
  painter.drawPolygon(QPolygonF{QPointF(0.1 * s, 0.15 * s), QPointF(0.9 * s, 0.15 * s), QPointF(0.58 * s, 0.52 * s),
                                QPointF(0.58 * s, 0.88 * s), QPointF(0.42 * s, 0.78 * s), QPointF(0.42 * s, 0.52 * s)});
}

void drawClose(QPainter& painter, double s) {
  painter.drawLine(QPointF(0.1 * s, 0.1 * s), QPointF(0.9 * s, 0.9 * s));
  painter.drawLine(QPointF(0.9 * s, 0.1 * s), QPointF(0.1 * s, 0.9 * s));
}

}  // namespace

QPixmap render(PpTitleGlyph glyph, const QColor& colour, int size, qreal ratio) {
  // The pixmap holds size × ratio device pixels, but once it knows its ratio the painter works in
  // logical units: size 16 at ratio 2 gives 32 × 32 pixels while s stays 16.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A twelfth of the side, but at least 1.2 so small glyphs stay visible: 12 gives 1.2, 24 gives
  // 2.
  painter.setPen(QPen(colour, std::max(1.2, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double s = size;
  switch (glyph) {
    case PpTitleGlyph::Share: drawShare(painter, s); break;
    case PpTitleGlyph::Play:
      // Play is filled; the other glyphs keep the painter's default empty brush and stay outlines.
      painter.setBrush(colour);
      drawPlay(painter, s);
      break;
    case PpTitleGlyph::Display: drawDisplay(painter, s); break;
    case PpTitleGlyph::Filter: drawFilter(painter, s); break;
    case PpTitleGlyph::Close: drawClose(painter, s); break;
  }
  return pixmap;
}

}  // namespace pp_title_glyphs
