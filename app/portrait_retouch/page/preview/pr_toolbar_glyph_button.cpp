/*
 * Paints the glyph from lit(), which is read afresh in each paint, so the look stays right as long
 * as a change of hover or highlight asks for a repaint.
 */
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"

#include <QPainter>

PrToolbarGlyphButton::PrToolbarGlyphButton(PrToolbarGlyph glyph, QString toolTip, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph) {
  setToolTip(std::move(toolTip));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void PrToolbarGlyphButton::setHighlighted(bool highlighted) {
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  update();
}

void PrToolbarGlyphButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (lit()) painter.fillRect(rect(), QColor(255, 255, 255, 26));
  const QRectF box(QPointF(0, 0), QSizeF(kGlyphSize, kGlyphSize));
  // QRectF(rect()) keeps the true centre, which QRect::center() would round down: in a 32-pixel
  // button the 18-pixel box moves by 16 - 9 = 7.
  paintPrToolbarGlyph(painter, _glyph, box.translated(QRectF(rect()).center() - box.center()),
                      lit() ? QColor(Qt::white) : QColor(255, 255, 255, 153));
}

void PrToolbarGlyphButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void PrToolbarGlyphButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}
