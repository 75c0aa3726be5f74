// The app's source of time. Every rule that waits or measures (suppression windows, countdowns, back-off,
// periodic uploads, info-bar durations) asks a clock, so tests can drive time by hand instead of sleeping.
#pragma once

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"

// A pending single-shot callback; destroying the handle cancels it.
class APP_EXPORT AppTimer {
 public:
  virtual ~AppTimer();
};

class APP_EXPORT AppClock {
 public:
  virtual ~AppClock();

  // Wall-clock time (local time zone).
  virtual QDateTime now() const = 0;
  // Milliseconds on a clock that never goes back; only differences are meaningful.
  virtual qint64 monotonicMs() const = 0;
  // Calls `callback` once on the caller's thread after `delayMs`, unless the handle is destroyed first.
  [[nodiscard]] virtual std::unique_ptr<AppTimer> singleShot(qint64 delayMs, std::function<void()> callback) = 0;

  // Completes after `delayMs` on this clock.
  QCoro::Task<> sleepFor(qint64 delayMs);
};

// The real clock: the system time and QTimer.
APP_EXPORT std::shared_ptr<AppClock> systemAppClock();
