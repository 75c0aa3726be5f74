/*
 * Draws a checkable button as a track with a sliding knob. Clicks and keys are left to
 * QAbstractButton; its toggled signal starts an animation that moves the knob position between 0
 * and 1 and repaints at each step. The track's colour follows the checked state at once, while the
 * knob takes 120 ms to arrive.
 */
#include "page/component/common/toggle_switch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "page/component/common/app_style.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;
constexpr int kKnobInset = 3;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  _slide = new QVariantAnimation(this);
  _slide->setDuration(120);
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& position) {
    _knobPosition = position.toReal();
    update();
  });
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    _slide->stop();
    // Starts from where the knob stands now, so a toggle in the middle of a slide turns back
    // without a jump.
    _slide->setStartValue(_knobPosition);
    _slide->setEndValue(on ? 1.0 : 0.0);
    _slide->start();
  });
}

QSize ToggleSwitch::sizeHint() const { return QSizeF(kWidth * _scale, kHeight * _scale).toSize(); }

void ToggleSwitch::setScale(qreal scale) {
  _scale = scale;
  // The size hint depends on the scale, so the layout has to ask for it again.
  updateGeometry();
  update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Laid out at the usual size around the centre, then scaled about it.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.scale(_scale, _scale);
  const QRectF track(-kWidth / 2.0, -kHeight / 2.0, kWidth, kHeight);
  const QColor on = QColor::fromRgba(app_style::kAccentGreen);
  const QColor off(0xFF48484A);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? on : off);
  // Set before both shapes are drawn, so track and knob fade together.
  if (!isEnabled()) painter.setOpacity(0.4);
  painter.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
  const qreal knob = kHeight - 2 * kKnobInset;
  // The knob is 20 - 6 = 14 wide and travels 40 - 6 - 14 = 20, so its left edge runs from -17 when
  // off to 3 when on, 3 short of the track's end on either side.
  const qreal travel = kWidth - 2 * kKnobInset - knob;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(track.left() + kKnobInset + travel * _knobPosition, track.top() + kKnobInset, knob, knob));
}
