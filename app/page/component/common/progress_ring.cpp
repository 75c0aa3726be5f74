/*
 * Paints a ring whose arc is either a share of the circle or a turning quarter. A looping
 * animation supplies the angle of the turning arc. Setting a value, showing and hiding all pass
 * through _updateSpin, which decides whether that animation runs.
 */
#include "page/component/common/progress_ring.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "page/component/common/app_style.h"

namespace {

constexpr int kSpinPeriodMs = 1200;
constexpr qreal kEndlessArcDegrees = 90;

}  // namespace

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent) {
  _spin = new QVariantAnimation(this);
  _spin->setStartValue(0.0);
  _spin->setEndValue(360.0);
  _spin->setDuration(kSpinPeriodMs);
  // A loop count of -1 repeats until stop() is called.
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& degrees) {
    _spinDegrees = degrees.toReal();
    update();
  });
}

void ProgressRing::setValue(std::optional<double> value) {
  if (value) value = std::min(100.0, std::max(0.0, *value));
  _value = value;
  _updateSpin();
  update();
}

void ProgressRing::setStrokeWidth(qreal width) {
  _strokeWidth = width;
  update();
}

void ProgressRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _updateSpin();
}

void ProgressRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _updateSpin();
}

// Only an endless ring that can be seen turns.
void ProgressRing::_updateSpin() {
  const bool turning = !_value && isVisible();
  if (turning && _spin->state() != QAbstractAnimation::Running) _spin->start();
  if (!turning) _spin->stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half the stroke is taken off each side: a stroke of 5 insets
  // by 2.5.
  const qreal inset = _strokeWidth / 2;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPen track(QColor(255, 255, 255, 30), _strokeWidth);
  painter.setPen(track);
  painter.drawEllipse(ring);
  QPen done(QColor::fromRgba(app_style::kAccentGreen), _strokeWidth, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(done);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
  if (_value) {
    // The negative span runs clockwise from the top: a value of 25 gives -1440 sixteenths, a
    // quarter circle.
    painter.drawArc(ring, 90 * 16, -qRound(*_value / 100.0 * 360 * 16));
  } else {
    // A growing angle lowers the start, so the arc turns clockwise; at 90 it starts at three
    // o'clock.
    painter.drawArc(ring, qRound((90 - _spinDegrees) * 16), -qRound(kEndlessArcDegrees * 16));
  }
}

ProgressRing* addRingBeforeButtonText(QAbstractButton* button, int side, int textGap) {
  // The button must not have a layout yet, since a widget takes only one. The ring becomes the
  // button's child through it.
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* ring = new ProgressRing;
  ring->setFixedSize(side, side);
  ring->setStrokeWidth(2);
  // An explicit hide keeps the ring out of sight when the button itself is shown.
  ring->hide();
  row->addWidget(ring);
  row->addSpacing(textGap);
  row->addStretch(1);
  return ring;
}
