/*
 * Paints a window button's symbol by hand in white, one pixel wide, centred in a fixed area. Hover
 * and symbol changes only store the new value and schedule a repaint; the look is worked out in
 * paintEvent, where the opacity is asked for anew each time.
 */
#include "page/component/window/window_button.h"

#include <QPainter>
#include <QPainterPath>

WindowButton::WindowButton(WindowSymbol symbol, QWidget* parent) : QAbstractButton(parent), _symbol(symbol) {
  setFixedSize(kArea);
  setCursor(Qt::ArrowCursor);
  // Clicking or tabbing never takes the keyboard focus from the page's own fields.
  setFocusPolicy(Qt::NoFocus);
}

void WindowButton::setSymbol(WindowSymbol symbol) {
  if (_symbol == symbol) return;
  _symbol = symbol;
  update();
}

void WindowButton::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  update();
}

void WindowButton::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
  setHovered(false);
  QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(symbolOpacity());
  painter.setPen(QPen(Qt::white, 1));
  const double side = kSymbolSize;
  const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
  switch (_symbol) {
    case WindowSymbol::Minimise:
      painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
      break;
    case WindowSymbol::Maximise:
      // A one-pixel pen straddles its line, so the half-pixel inset keeps the whole stroke inside
      // the box.
      painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case WindowSymbol::Restore: {
      // The front window sits at the lower left, leaving two pixels above and to the right for the
      // one behind.
      const QRectF front = box.adjusted(0.5, 2.5, -2.5, -0.5);
      painter.drawRect(front);
      // Only the visible part of the rear window is traced, as an open path from the front's top
      // edge round to its right edge. In a box of side 10 at the origin, the front spans (0.5,
      // 2.5) to (7.5, 9.5) and the path runs (2.5, 2.5), (2.5, 0.5), (9.5, 0.5), (9.5, 7.5), (7.5,
      // 7.5).
      QPainterPath back;
      back.moveTo(front.left() + 2, front.top());
      back.lineTo(front.left() + 2, box.top() + 0.5);
      back.lineTo(box.right() - 0.5, box.top() + 0.5);
      back.lineTo(box.right() - 0.5, front.bottom() - 2);
      back.lineTo(front.right(), front.bottom() - 2);
      painter.drawPath(back);
      break;
    }
    case WindowSymbol::Close:
      painter.drawLine(box.topLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomLeft());
      break;
  }
}
