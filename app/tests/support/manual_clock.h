// A clock for tests: time stands still until the test advances it, and timers fire in due order
// during `advanceBy`.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "utils/app_clock.h"

class ManualClock final : public AppClock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC))
      : _start(std::move(start)) {}

  QDateTime now() const override { return _start.addMSecs(_elapsedMs); }
  qint64 monotonicMs() const override { return _elapsedMs; }

  std::unique_ptr<AppTimer> singleShot(qint64 delayMs, std::function<void()> callback) override {
    const Key key{_elapsedMs + std::max<qint64>(delayMs, 0), _nextSequence++};
    _pending.emplace(key, std::move(callback));
    return std::make_unique<Handle>(*this, key);
  }

  // Moves time forward, firing every timer that falls due on the way (timers set by a callback included).
  void advanceBy(qint64 ms) {
    const qint64 target = _elapsedMs + ms;
    while (!_pending.empty() && _pending.begin()->first.first <= target) {
      auto node = _pending.extract(_pending.begin());
      _elapsedMs = std::max(_elapsedMs, node.key().first);
      node.mapped()();
    }
    _elapsedMs = target;
  }

  std::size_t pendingTimers() const { return _pending.size(); }

 private:
  using Key = std::pair<qint64, quint64>;  // due time, then creation order

  class Handle final : public AppTimer {
   public:
    Handle(ManualClock& clock, Key key) : _clock(clock), _key(key) {}
    ~Handle() override { _clock._pending.erase(_key); }

   private:
    ManualClock& _clock;
    Key _key;
  };

  QDateTime _start;
  qint64 _elapsedMs = 0;
  quint64 _nextSequence = 0;
  std::map<Key, std::function<void()>> _pending;
};
