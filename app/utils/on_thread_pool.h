// Awaits a job run on the global thread pool and resumes the awaiting coroutine on its own thread with the
// job's result (or its exception). The hop back is one queued call a job, where awaiting a QFuture costs a
// watcher object, a connection and an event for each of the future's state changes: it is meant for the
// many small jobs of a list started at once. The awaiting thread must run an event loop, and the coroutine
// must stay alive until it is resumed, as with any awaited future.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <class T>
class OnThreadPool {
 public:
  // The job is type-erased: the awaiter lives in the caller's coroutine frame, where a lambda's own type
  // would be refused.
  explicit OnThreadPool(std::move_only_function<T()> job) : _job(std::move(job)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiting) {
    auto* resumer = new QObject;  // made on the awaiting thread, so the queued call runs there
    QThreadPool::globalInstance()->start([this, waiting, resumer] {
      try {
        _result.emplace(_job());
      } catch (...) {
        _error = std::current_exception();
      }
      // Posting the call orders the writes above before the resumption reads them.
      QMetaObject::invokeMethod(
          resumer,
          [waiting, resumer] {
            delete resumer;
            waiting.resume();
          },
          Qt::QueuedConnection);
    });
  }

  T await_resume() {
    if (_error) std::rethrow_exception(_error);
    return std::move(*_result);
  }

 private:
  std::move_only_function<T()> _job;
  std::optional<T> _result;
  std::exception_ptr _error;
};
