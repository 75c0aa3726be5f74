// A value that moves to a target over a fixed time on an eased curve, one frame each 16 ms on the app's clock
// (so tests drive it by hand); each frame hands the new value to `onFrame`. A new target starts from the value
// of now, so a move reversed half-way turns back smoothly.
#pragma once

#include <QEasingCurve>

#include <functional>
#include <memory>

#include "app_export.h"

class AppClock;
class AppTimer;

class APP_EXPORT PpEasedTween {
 public:
  static constexpr int kFrameMs = 16;

  // `clock` must outlive the tween's frames; the tween cancels them when it goes.
  PpEasedTween(std::shared_ptr<AppClock> clock, int durationMs, double value, std::function<void(double)> onFrame,
               QEasingCurve curve = QEasingCurve::OutCubic);
  ~PpEasedTween();

  void moveTo(double target);
  double value() const { return _value; }
  double target() const { return _target; }
  bool running() const { return _nextFrame != nullptr; }

 private:
  void _frame();

  std::shared_ptr<AppClock> _clock;
  int _durationMs;
  std::function<void(double)> _onFrame;
  QEasingCurve _curve;
  double _value;
  double _from;
  double _target;
  qint64 _startMs = 0;
  std::unique_ptr<AppTimer> _nextFrame;
};
