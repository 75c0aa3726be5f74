/*
 * Runs one build on a worker thread and hands its outcome, a value or an error, to a waiting
 * thread through a mutex-guarded slot.
 */
#include "portrait_retouching/orchestration/pending_inference.h"

#include <exception>
#include <string>
#include <utility>

namespace engine {

PendingInference::PendingInference(Build build)
    : worker_([this, build = std::move(build)] { run(build); }) {}

PendingInference::~PendingInference() { worker_.join(); }

void PendingInference::run(const Build& build) {
  std::expected<RetouchInferenceCache, EngineError> result = std::unexpected(EngineError{"推理缓存构建失败", {}});
  try {
    result = build();
  } catch (const std::exception& fault) {
    result = std::unexpected(EngineError{std::string("推理缓存构建失败: ") + fault.what(), {}});
  }
  {
    const std::lock_guard lock(mutex_);
    // Stored under the same lock as the flag, so a waiter that sees done_ also finds the result.
    result_ = std::move(result);
    done_ = true;
  }
  ended_.notify_all();
}

void PendingInference::wait() {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups and a build that ended before the wait began.
  ended_.wait(lock, [this] { return done_; });
}

std::optional<std::expected<RetouchInferenceCache, EngineError>> PendingInference::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

}  // namespace engine
