// The work a retouch view starts without waiting: coroutines kept until they end, and actions put off until
// the next frame (a zero delay on the view's clock). Dropping the holder cancels the actions not yet run.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "utils/app_clock.h"

class APP_EXPORT PrStartedWork {
 public:
  explicit PrStartedWork(std::shared_ptr<AppClock> clock) : _clock(std::move(clock)) {}

  void start(QCoro::Task<> task);
  void afterFrame(std::function<void()> action);
  // Drops the actions not yet run.
  void cancelFrames() { _frameTimers.clear(); }
  // Completes once every started coroutine has ended.
  QCoro::Task<> idle();

 private:
  std::shared_ptr<AppClock> _clock;
  std::vector<QCoro::Task<>> _pending;
  std::vector<std::unique_ptr<AppTimer>> _frameTimers;
};
