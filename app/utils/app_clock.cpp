#include "utils/app_clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <coroutine>

#include "utils/delete_later.h"

AppTimer::~AppTimer() = default;
AppClock::~AppClock() = default;

namespace {

// The handle may be destroyed from inside its own callback (a coroutine resumed by it finishes, a debounce
// clears its handle first), so the QTimer is stopped and disconnected at once but deleted later, never
// during its own signal, and the callback is taken out of the handle before it runs: its captures outlive
// the handle.
class QtAppTimer final : public AppTimer {
 public:
  QtAppTimer(qint64 delayMs, std::function<void()> callback)
      : _timer(new QTimer), _callback(std::move(callback)) {
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_timer.get(), &QTimer::timeout, [this] {
      const std::function<void()> callback = std::move(_callback);
      callback();
    });
    _timer->start(static_cast<int>(std::min<qint64>(std::max<qint64>(delayMs, 0), INT_MAX)));
  }
  ~QtAppTimer() override {
    _timer->stop();
    QObject::disconnect(_timer.get(), nullptr, nullptr, nullptr);
  }

 private:
  std::unique_ptr<QTimer, DeleteLater> _timer;
  std::function<void()> _callback;
};

class SystemAppClock final : public AppClock {
 public:
  SystemAppClock() { _monotonic.start(); }
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 monotonicMs() const override { return _monotonic.elapsed(); }
  std::unique_ptr<AppTimer> singleShot(qint64 delayMs, std::function<void()> callback) override {
    return std::make_unique<QtAppTimer>(delayMs, std::move(callback));
  }

 private:
  QElapsedTimer _monotonic;
};

}  // namespace

// Named, not anonymous: the sleeping coroutine's frame holds the awaiter (GCC's -Wsubobject-linkage in unity
// batches).
namespace app_clock_detail {

// Suspends the awaiting coroutine until the clock's timer fires, and resumes it right there, so a manual
// clock wakes sleepers inside `advanceBy`.
class ClockSleep {
 public:
  ClockSleep(AppClock& clock, qint64 delayMs) : _clock(clock), _delayMs(delayMs) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> sleeper) {
    _timer = _clock.singleShot(_delayMs, [sleeper] { sleeper.resume(); });
  }
  void await_resume() noexcept {}

 private:
  AppClock& _clock;
  qint64 _delayMs;
  std::unique_ptr<AppTimer> _timer;
};

}  // namespace app_clock_detail

QCoro::Task<> AppClock::sleepFor(qint64 delayMs) { co_await app_clock_detail::ClockSleep(*this, delayMs); }

std::shared_ptr<AppClock> systemAppClock() {
  // Stateless apart from its start point, so one shared instance serves every caller.
  static const std::shared_ptr<AppClock> clock = std::make_shared<SystemAppClock>();
  return clock;
}
