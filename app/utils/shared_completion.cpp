#include "utils/shared_completion.h"

#include <QCoreApplication>

class SharedCompletion::Awaiter {
 public:
  explicit Awaiter(SharedCompletion& completion) : _completion(completion) {}
  bool await_ready() const noexcept { return _completion._done; }
  void await_suspend(std::coroutine_handle<> waiter) { _completion._waiters.push_back(waiter); }
  void await_resume() const noexcept {}

 private:
  SharedCompletion& _completion;
};

void SharedCompletion::complete(std::exception_ptr error) {
  if (_done) return;
  _done = true;
  _error = std::move(error);
  // A resumed waiter may wait again or drop its hold; the list is taken first.
  const std::vector<std::coroutine_handle<>> waiters = std::exchange(_waiters, {});
  for (const std::coroutine_handle<> waiter : waiters) waiter.resume();
}

QCoro::Task<> SharedCompletion::wait(std::shared_ptr<SharedCompletion> completion) {
  co_await Awaiter(*completion);
  if (completion->_error) std::rethrow_exception(completion->_error);
}

void SharedCompletion::completeLater(std::shared_ptr<SharedCompletion> completion) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [completion = std::move(completion)] { completion->complete(); },
      Qt::QueuedConnection);
}
