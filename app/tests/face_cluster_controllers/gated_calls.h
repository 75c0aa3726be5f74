// Asynchronous calls that stay pending until the test lets them finish, so that a test can hold work in
// flight, look at the state meanwhile and count how much runs at once.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "utils/shared_completion.h"

namespace fc_test {

template <class T>
class GatedCalls {
 public:
  // Computes the answer once the call is let go; may throw to fail the call.
  explicit GatedCalls(std::function<T(const QString&)> answer) : _answer(std::move(answer)) {}

  QCoro::Task<T> call(QString argument) {
    auto gate = std::make_shared<SharedCompletion>();
    _pending.push_back(gate);
    _started.push_back(argument);
    _maxInFlight = std::max(_maxInFlight, static_cast<int>(_pending.size()));
    wakeStartWaiters();
    co_await SharedCompletion::wait(gate);
    co_return _answer(argument);
  }

  // Lets the oldest pending call finish (it resumes before this returns).
  void releaseOldest() {
    auto gate = _pending.front();
    _pending.pop_front();
    gate->complete();
  }
  void releaseAll() {
    while (!_pending.empty()) releaseOldest();
  }

  // Completes once `count` calls have started in all.
  QCoro::Task<> whenStarted(int count) {
    if (_started.size() >= count) co_return;
    auto completion = std::make_shared<SharedCompletion>();
    _startWaiters.push_back({count, completion});
    co_await SharedCompletion::wait(completion);
  }

  int inFlight() const { return static_cast<int>(_pending.size()); }
  int maxInFlight() const { return _maxInFlight; }
  const QStringList& started() const { return _started; }

 private:
  struct StartWaiter {
    int count;
    std::shared_ptr<SharedCompletion> completion;
  };
  void wakeStartWaiters() {
    std::vector<StartWaiter> due;
    std::erase_if(_startWaiters, [&](const StartWaiter& waiter) {
      if (_started.size() < waiter.count) return false;
      due.push_back(waiter);
      return true;
    });
    for (const StartWaiter& waiter : due) waiter.completion->complete();
  }

  std::function<T(const QString&)> _answer;
  std::vector<StartWaiter> _startWaiters;
  std::deque<std::shared_ptr<SharedCompletion>> _pending;
  QStringList _started;
  int _maxInFlight = 0;
};

}  // namespace fc_test
