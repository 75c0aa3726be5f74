/*
 * Draws small line icons into transparent pixmaps and makes the thin divider widgets. jigsawGlyph
 * prepares one painter with a round-capped pen, and each case strokes its shape in fractions of
 * the side; the two longer shapes have helpers that draw with that same pen.
 */
#include "jigsaw/page/jigsaw_dialog_glyphs.h"

#include <QPainter>

namespace {

void drawHand(QPainter& p, double s) {
  // Four fingers over a palm.
  for (int i = 0; i < 4; ++i) {
    // Fingers stand at 0.28, 0.42, 0.56 and 0.70 of the side; the outer two start lower, and each
    // ends at 0.55, inside the palm that begins at 0.5.
    const double x = s * (0.28 + 0.14 * i);
    p.drawLine(QPointF(x, s * (i == 0 || i == 3 ? 0.3 : 0.18)), QPointF(x, s * 0.55));
  }
  p.drawRoundedRect(QRectF(s * 0.22, s * 0.5, s * 0.56, s * 0.36), s * 0.12, s * 0.12);
}

void drawFitView(QPainter& p, double s) {
  const double a = s * 0.15, b = s * 0.85, l = s * 0.25;
  // Each sign turns an arm inwards: from the corner at 0.85 with -1 it ends at 0.60.
  for (auto [x, dx] : {std::pair{a, 1.0}, std::pair{b, -1.0}})
    for (auto [y, dy] : {std::pair{a, 1.0}, std::pair{b, -1.0}}) {
      p.drawLine(QPointF(x, y), QPointF(x + dx * l, y));
      p.drawLine(QPointF(x, y), QPointF(x, y + dy * l));
    }
}

}  // namespace

QPixmap jigsawGlyph(JigsawGlyph glyph, int size, const QColor& colour) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the icon but stays visible on small ones: size 24 gives 2, size 12 gives
  // 1.2 instead of 1.
  p.setPen(QPen(colour, std::max(1.2, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double s = size;
  switch (glyph) {
    case JigsawGlyph::close:
      p.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
      p.drawLine(QPointF(s * 0.85, s * 0.15), QPointF(s * 0.15, s * 0.85));
      break;
    case JigsawGlyph::add:
      p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.9));
      p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
      break;
    case JigsawGlyph::hand:
      drawHand(p, s);
      break;
    case JigsawGlyph::fitView:
      drawFitView(p, s);
      break;
    case JigsawGlyph::info:
      p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
      p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.72));
      // The round cap turns this single point into a dot as wide as the pen.
      p.drawPoint(QPointF(s * 0.5, s * 0.3));
      break;
  }
  return pixmap;
}

QWidget* jigsawDivider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: #0E0E10;"));
  // Just the thickness is fixed; the length is left to the surrounding layout.
  if (orientation == Qt::Horizontal) line->setFixedHeight(1);
  else line->setFixedWidth(1);
  return line;
}
