// The run-and-recover sequence around every model inference: a failure on a GPU provider that a CPU
// retry may cure is reported, pins the model to the CPU, rebuilds its sessions there and runs once more.
// Failures come back as coded inference errors.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "models/onnx_ep_policy.h"
#include "runtime/engine_error.h"

namespace engine {

// Whether a failed run may be retried on the CPU: GPU acceleration on and the model not pinned.
bool gpu_recovery_applies(std::string_view model_id);

// The coded error of a run that is not retried (ran on the CPU, no retry before).
EngineError inference_error_without_recovery(std::string_view model_id, std::string_view error_text);

// After a failed run: the provider that failed, once the model is pinned and rebuilt on the CPU and the
// run should be retried; else the error to return (coded, or the rebuild's own error).
std::expected<ExecutionProvider, EngineError> recover_from_failed_run(std::string_view model_id,
                                                                      std::string_view error_text, bool retried);

// Reports the successful retry.
void note_recovered_run(std::string_view model_id, ExecutionProvider failed);

inline std::string_view run_error_text(const std::string& error) { return error; }
inline std::string run_error_text(const EngineError& error) { return error.text(); }

// `run` takes the model's slot and runs its session, answering std::expected<T, std::string or EngineError>.
template <class Run>
auto run_with_gpu_recovery(std::string_view model_id, Run&& run)
    -> std::expected<typename std::invoke_result_t<Run&>::value_type, EngineError> {
  using Value = typename std::invoke_result_t<Run&>::value_type;
  using Result = std::expected<Value, EngineError>;
  auto success = [](auto& outcome) {
    if constexpr (std::is_void_v<Value>) {
      return Result();
    } else {
      return Result(std::move(*outcome));
    }
  };
  if (!gpu_recovery_applies(model_id)) {
    auto outcome = run();
    if (outcome) return success(outcome);
    return Result(std::unexpect, inference_error_without_recovery(model_id, run_error_text(outcome.error())));
  }
  std::optional<ExecutionProvider> failed;
  for (;;) {
    auto outcome = run();
    if (outcome) {
      if (failed) note_recovered_run(model_id, *failed);
      return success(outcome);
    }
    auto recovered = recover_from_failed_run(model_id, run_error_text(outcome.error()), failed.has_value());
    if (!recovered) return Result(std::unexpect, std::move(recovered.error()));
    failed = *recovered;
  }
}

}  // namespace engine
