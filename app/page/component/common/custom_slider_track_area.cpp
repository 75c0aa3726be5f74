/*
 * Draws a slider's track and thumb from a stored look and turns mouse input into signals. setLook
 * replaces the look and schedules a repaint, and paintEvent then draws the track first so the
 * thumb lies over it. The mouse and hover handlers change only the pressed and hovered flags,
 * which affect the thumb's ring. The value itself never changes here: whoever receives the pointer
 * signals has to send a new look.
 */
#include "page/component/common/custom_slider_track_area.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kTrackHeight = 2;

QColor whiteAt(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

}  // namespace

CustomSliderTrackArea::CustomSliderTrackArea(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomSliderTrackArea::setLook(SliderTrackLook look) {
  _look = std::move(look);
  update();
}

// The thumb travels the width less its own size, so it stays inside the area at both ends. At
// width 200 and ratio 0.5 the left edge is 0.5 * (200 - 12) = 94, which puts the thumb's centre at
// 100.
double CustomSliderTrackArea::thumbLeft() const {
  return sliderValueToRatio(_look.value, _look.range) * (std::max(width(), 1) - kThumbSize);
}

void CustomSliderTrackArea::paintEvent(QPaintEvent*) {
  if (!isUsable()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintTrack(painter);
  paintThumb(painter);
}

void CustomSliderTrackArea::paintTrack(QPainter& painter) const {
  const double w = std::max(width(), 1);
  const QRectF bar(0, (kHeight - kTrackHeight) / 2, w, kTrackHeight);
  painter.setPen(Qt::NoPen);
  if (_look.gradientColors.size() >= 2) {
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // Spreads the stops evenly from 0 to 1: three colours give 0, 0.5 and 1. The test for two or
    // more colours also keeps this from dividing by zero.
    const double step = 1.0 / (_look.gradientColors.size() - 1);
    for (qsizetype i = 0; i < _look.gradientColors.size(); ++i) {
      QColor colour = _look.gradientColors[i];
      // Replaces whatever alpha the caller's colour carried.
      colour.setAlphaF(_look.enabled ? 0.8f : 0.3f);
      gradient.setColorAt(i * step, colour);
    }
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 1, 1);
    return;
  }
  painter.setBrush(whiteAt(_look.enabled ? 0.1 : 0.05));
  painter.drawRoundedRect(bar, 1, 1);
  const SliderFill fill = sliderActiveFill(_look.value, w, _look.range);
  painter.setBrush(_look.enabled ? QColor(Qt::white) : QColor(0x32, 0x31, 0x30));
  painter.drawRoundedRect(QRectF(fill.left, bar.top(), fill.width, kTrackHeight), 1, 1);
}

void CustomSliderTrackArea::paintThumb(QPainter& painter) const {
  QColor ring(0x5A, 0x5A, 0x5A);
  if (_look.enabled) ring = (_hovered || _pressed) ? QColor(Qt::white) : QColor(0xE1, 0xE1, 0xE1);
  const double ringWidth = _pressed ? 3.0 : 1.8;
  const double d = kThumbSize;
  const QPointF centre(thumbLeft() + d / 2, kHeight / 2.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_look.thumbFill);
  // The disc ends where the ring begins: radius 6 - 1.8 = 4.2 at rest, 6 - 3 = 3 while pressed.
  const double disc = std::max(d / 2 - ringWidth, 0.0);
  painter.drawEllipse(centre, disc, disc);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ring, ringWidth));
  // A pen is centred on its path, so the path is drawn in by half the pen's width. The outer edge
  // then stays at radius 6 however thick the ring is.
  const double radius = d / 2 - ringWidth / 2;
  painter.drawEllipse(centre, radius, radius);
}

void CustomSliderTrackArea::mousePressEvent(QMouseEvent* event) {
  if (!isUsable() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _pressed = true;
  update();
  Q_EMIT pointerDown(event->position());
}

void CustomSliderTrackArea::mouseMoveEvent(QMouseEvent* event) {
  // Moves count only between an accepted left press and its release; plain hovering goes to the
  // base class.
  if (!_pressed) return QWidget::mouseMoveEvent(event);
  Q_EMIT pointerMoved(event->position());
}

void CustomSliderTrackArea::mouseReleaseEvent(QMouseEvent* event) {
  if (!_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Cleared before the signal, so a slot of pointerUp already sees isPressed() as false.
  _pressed = false;
  update();
  Q_EMIT pointerUp(event->position());
}

void CustomSliderTrackArea::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
  Q_EMIT hoverChanged(true);
}

void CustomSliderTrackArea::leaveEvent(QEvent*) {
  _hovered = false;
  update();
  Q_EMIT hoverChanged(false);
}
