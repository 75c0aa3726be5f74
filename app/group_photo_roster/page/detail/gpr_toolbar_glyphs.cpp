/*
 * Paints small icons from strokes on a 16 by 16 grid; each public function only supplies its
 * strokes, while drawnGlyph prepares the pixmap, pen and painter.
 */
#include "group_photo_roster/page/detail/gpr_toolbar_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace gpr_toolbar_glyphs {
namespace {

constexpr int kGlyphSide = 16;
constexpr qreal kStroke = 1.6;
const QColor kInk(236, 236, 240);

// A glyph of kGlyphSide logical pixels at twice the resolution, for sharp strokes on high-density screens.
QIcon drawnGlyph(const std::function<void(QPainter&)>& strokes) {
  constexpr qreal kScale = 2.0;
  QPixmap pixmap(static_cast<int>(kGlyphSide * kScale), static_cast<int>(kGlyphSide * kScale));
  // Set before the painter opens, so the 32 by 32 pixels are addressed in logical units from 0 to
  // 16.
  pixmap.setDevicePixelRatio(kScale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kInk, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  strokes(painter);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon magnifier() {
  return drawnGlyph([](QPainter& painter) {
    painter.drawEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
    // Starts at the lens's rim: along the diagonal the circle reaches 6.8 + 4.6 × 0.707, about
    // 10.05.
    painter.drawLine(QPointF(10.2, 10.2), QPointF(14.0, 14.0));
  });
}

QIcon wasteBin() {
  return drawnGlyph([](QPainter& painter) {
    painter.drawLine(QPointF(2.5, 4.0), QPointF(13.5, 4.0));
    painter.drawLine(QPointF(6.2, 4.0), QPointF(6.8, 2.0));
    painter.drawLine(QPointF(6.8, 2.0), QPointF(9.2, 2.0));
    painter.drawLine(QPointF(9.2, 2.0), QPointF(9.8, 4.0));
    // The path stays open at the top, where the lid's line at y = 4 already closes it.
    QPainterPath body;
    body.moveTo(4.0, 4.0);
    body.lineTo(4.8, 14.0);
    body.lineTo(11.2, 14.0);
    body.lineTo(12.0, 4.0);
    painter.drawPath(body);
    painter.drawLine(QPointF(6.8, 6.5), QPointF(7.0, 11.8));
    painter.drawLine(QPointF(9.2, 6.5), QPointF(9.0, 11.8));
  });
}

}  // namespace gpr_toolbar_glyphs
