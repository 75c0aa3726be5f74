// A one-time outcome that any number of coroutines can await, before or after it is set: the way several
// callers share one piece of work in flight (a QCoro::Task can be awaited only once). Single-threaded:
// set and awaited on the same thread.
#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app_export.h"

class APP_EXPORT SharedCompletion {
 public:
  bool isDone() const { return _done; }

  // Sets the outcome (an error, or none for success) and resumes the waiters, in the order they came, before
  // it returns. Later calls are ignored.
  void complete(std::exception_ptr error = nullptr);

  // Completes when the outcome is set, rethrowing its error. Holds the completion while it waits.
  static QCoro::Task<> wait(std::shared_ptr<SharedCompletion> completion);

  // Completes (with success) from the event loop, not from the caller's stack: for a completion set inside
  // a signal of an object that its resumed waiters may destroy.
  static void completeLater(std::shared_ptr<SharedCompletion> completion);

 private:
  class Awaiter;

  bool _done = false;
  std::exception_ptr _error;
  std::vector<std::coroutine_handle<>> _waiters;
};
