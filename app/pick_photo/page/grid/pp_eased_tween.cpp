/*
 * Drives the value from elapsed clock time rather than a count of frames, so a late frame makes a
 * bigger step but does not lengthen the move.
 */
#include "pick_photo/page/grid/pp_eased_tween.h"

#include <algorithm>

#include "utils/app_clock.h"

PpEasedTween::PpEasedTween(std::shared_ptr<AppClock> clock, int durationMs, double value,
                           std::function<void(double)> onFrame, QEasingCurve curve)
    : _clock(std::move(clock)),
      _durationMs(std::max(1, durationMs)),
      _onFrame(std::move(onFrame)),
      _curve(std::move(curve)),
      _value(value),
      _from(value),
      _target(value) {}

PpEasedTween::~PpEasedTween() = default;

void PpEasedTween::moveTo(double target) {
  // Asking again for the target already set must not restart the curve and its full duration.
  if (target == _target) return;
  _target = target;
  _from = _value;
  _startMs = _clock->monotonicMs();
  _frame();
}

void PpEasedTween::_frame() {
  const double done = std::clamp(static_cast<double>(_clock->monotonicMs() - _startMs) / _durationMs, 0.0, 1.0);
  _value = done >= 1 ? _target : _from + (_target - _from) * _curve.valueForProgress(done);
  // Set before onFrame runs, so the callback of the last frame already finds running() false.
  _nextFrame = done < 1 ? _clock->singleShot(kFrameMs, [this] { _frame(); }) : nullptr;
  if (_onFrame) _onFrame(_value);
}
