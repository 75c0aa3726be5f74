// Drives the event loop until a task completes, for tests.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace test_support {

// Generous: a task that has not completed by then is lost, and the test fails rather than hangs.
inline constexpr std::chrono::seconds kSafetyTimeout{60};

template <class T>
struct TaskOutcome {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  QEventLoop* loop = nullptr;
  bool done() const { return value.has_value() || error != nullptr; }
};

template <class T>
QCoro::Task<> watchTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome->value.emplace(true);
    } else {
      T value = co_await task;
      outcome->value.emplace(std::move(value));
    }
  } catch (...) {
    outcome->error = std::current_exception();  // rethrown by runUntilDone
  }
  if (outcome->loop != nullptr) outcome->loop->quit();
}

// Returns the task's result or rethrows its exception.
template <class T>
T runUntilDone(QCoro::Task<T> task) {
  auto outcome = std::make_shared<TaskOutcome<T>>();
  watchTask(std::move(task), outcome);
  if (!outcome->done()) {
    QEventLoop loop;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
    safety.start(kSafetyTimeout);
    outcome->loop = &loop;
    loop.exec();
    outcome->loop = nullptr;
  }
  if (!outcome->done()) throw std::runtime_error("the task did not complete within the safety timeout");
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

}  // namespace test_support
