// Model results of a preview session built on a thread of their own, so that the opening answers its first
// frame (which shows none of them) without waiting for them. The first full render waits for and takes them.
#pragma once

#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "portrait_retouching/orchestration/retouch_inference_cache.h"
#include "runtime/engine_error.h"

namespace engine {

class PendingInference {
 public:
  using Build = std::function<std::expected<RetouchInferenceCache, EngineError>()>;

  // Starts `build` at once on a thread of its own.
  explicit PendingInference(Build build);
  // Waits for the build to end: the models it runs outlive nothing that owns it.
  ~PendingInference();
  PendingInference(const PendingInference&) = delete;
  PendingInference& operator=(const PendingInference&) = delete;

  // Blocks until the build has ended.
  void wait();
  // The build's answer, once, after wait(); nothing when it was already taken.
  std::optional<std::expected<RetouchInferenceCache, EngineError>> take();

 private:
  void run(const Build& build);

  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::optional<std::expected<RetouchInferenceCache, EngineError>> result_;
  std::thread worker_;  // last: it starts once the members it writes exist
};

}  // namespace engine
