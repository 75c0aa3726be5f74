/*
 * Keeps one value, moved by a single QVariantAnimation or set by hand. Ticks copy the animation's
 * value into it, and settling turns an end value into a completed or dismissed status. A new run
 * or a set value first stops the current run, so there is one source of change at a time.
 */
#include "optimal_group_photo/preview/ogp_progress_animation.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

OgpProgressAnimation::OgpProgressAnimation(int fullDurationMs, QObject* parent)
    : QObject(parent), _fullDurationMs(fullDurationMs), _run(new QVariantAnimation(this)) {
  connect(_run, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _value = value.toDouble();
    Q_EMIT ticked();
  });
  // Qt emits this at a run's natural end, not when stop() cuts it short, so a replaced run does
  // not settle.
  connect(_run, &QVariantAnimation::finished, this, [this] {
    _value = _run->endValue().toDouble();
    Q_EMIT ticked();
    _settle();
  });
}

bool OgpProgressAnimation::isRunning() const { return _run->state() == QAbstractAnimation::Running; }

void OgpProgressAnimation::forward() { _runTo(1, OgpAnimationStatus::forward); }

void OgpProgressAnimation::reverse() { _runTo(0, OgpAnimationStatus::reverse); }

void OgpProgressAnimation::_runTo(double target, OgpAnimationStatus running) {
  _run->stop();
  // From 0.25 to 1 with a full duration of 400 ms, the run lasts 0.75 * 400 = 300 ms.
  const int duration = static_cast<int>(std::lround(std::abs(target - _value) * _fullDurationMs));
  if (duration <= 0) {
    _value = target;
    _settle();
    return;
  }
  _run->setStartValue(_value);
  _run->setEndValue(target);
  _run->setDuration(duration);
  _setStatus(running);
  _run->start();
}

void OgpProgressAnimation::setValue(double value) {
  _run->stop();
  _value = std::clamp(value, 0.0, 1.0);
  Q_EMIT ticked();
  if (_value >= 1 || _value <= 0) {
    _settle();
  } else {
    // A value between the ends has no direction of its own and counts as forward.
    _setStatus(OgpAnimationStatus::forward);
  }
}

void OgpProgressAnimation::jumpToEnd() {
  // Moving the clock to the end makes Qt finish the run, which settles through the finished
  // handler.
  if (isRunning()) _run->setCurrentTime(_run->duration());
}

void OgpProgressAnimation::_settle() {
  if (_value >= 1) {
    _setStatus(OgpAnimationStatus::completed);
  } else if (_value <= 0) {
    _setStatus(OgpAnimationStatus::dismissed);
  }
}

void OgpProgressAnimation::_setStatus(OgpAnimationStatus status) {
  if (_status == status) return;
  _status = status;
  Q_EMIT statusChanged(status);
}
