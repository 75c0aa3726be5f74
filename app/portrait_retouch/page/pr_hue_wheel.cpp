/*
 * Centres a square in the widget, lets the painter function draw in it and turns left-button drags
 * into callbacks. Positions are relative to that square and come with its side, so receivers need
 * not know the widget's layout.
 */
#include "portrait_retouch/page/pr_hue_wheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

PrHueWheel::PrHueWheel(Painter painter, int maxSide, QWidget* parent)
    : QWidget(parent), _painter(std::move(painter)), _maxSide(maxSide) {
  setMinimumHeight(40);
}

void PrHueWheel::setCallbacks(PrHueWheelCallbacks callbacks) { _callbacks = std::move(callbacks); }

QRectF PrHueWheel::wheelRect() const {
  const double side = std::min({static_cast<double>(width()), static_cast<double>(height()), double(_maxSide)});
  return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void PrHueWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF square = wheelRect();
  painter.translate(square.topLeft());
  _painter(painter, square.size());
}

void PrHueWheel::resizeEvent(QResizeEvent*) {
  // The inequality stops the resize events that setFixedHeight itself sets off.
  if (_square && height() != width()) setFixedHeight(width());
}

void PrHueWheel::pan(QPointF position) {
  // Positions are not clamped, so a drag may report points outside the square.
  if (_callbacks.onPan) _callbacks.onPan(position - wheelRect().topLeft(), wheelRect().width());
}

void PrHueWheel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_callbacks.onPan) return;
  _pressAt = event->position();
  _panning = false;
}

void PrHueWheel::mouseMoveEvent(QMouseEvent* event) {
  if (!_pressAt || !(event->buttons() & Qt::LeftButton)) return;
  if (!_panning) {
    _panning = true;
    // The press position is reported late, with the first move, so the drag still begins where the
    // button went down.
    pan(*_pressAt);
  }
  pan(event->position());
}

void PrHueWheel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Saved before the reset, so the state is already clear when onPanEnd runs.
  const bool panned = _panning;
  _pressAt.reset();
  _panning = false;
  if (panned && _callbacks.onPanEnd) _callbacks.onPanEnd();
}

void PrHueWheel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && _callbacks.onDoubleTap) _callbacks.onDoubleTap();
}
