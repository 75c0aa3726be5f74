// The result or the exception of one job run on the database thread, written there before the job's
// untyped future finishes and taken by the coroutine that awaited it. Results travel this way instead of
// in futures and tasks of their own type, which instantiated Qt's future, promise and watcher machinery
// and a coroutine of the database's again for every result type in every unit that awaits one.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

template <class R>
class DatabaseJobOutcome {
 public:
  // Runs `job(args...)` and keeps what it returns or throws.
  template <class F, class... Args>
  void capture(F& job, Args&... args) noexcept {
    try {
      if constexpr (std::is_void_v<R>) {
        job(args...);
      } else {
        _value.emplace(job(args...));
      }
    } catch (...) {
      _error = std::current_exception();  // rethrown to whoever takes the outcome
    }
  }

  // The kept result, once; rethrows the kept exception.
  R take() {
    if (_error) std::rethrow_exception(_error);
    if constexpr (!std::is_void_v<R>) return std::move(*_value);
  }

 private:
  std::conditional_t<std::is_void_v<R>, std::monostate, std::optional<R>> _value;
  std::exception_ptr _error;
};
