/*
 * Decides what follows a failed inference run: return a formatted error, or move the model off its
 * GPU provider and rebuild its session. A successful recovery answers the provider that failed,
 * which the caller can pass on when reporting that the repeated run worked. Policy checks that
 * need no rebuild come first; the rest runs under the model's reload lock.
 */
#include "models/registry/gpu_recovery.h"

#include <mutex>

#include "models/onnx_infer_telemetry.h"
#include "models/registry/ep_reload_locks.h"
#include "models/registry/model_registry_log.h"
#include "models/registry/session_rebuild.h"
#include "runtime/ai_engine_error.h"
#include "runtime/logging.h"

namespace engine {

bool gpu_recovery_applies(std::string_view model_id) {
  return gpu_acceleration_enabled() && !is_cpu_pinned(model_id);
}

EngineError inference_error_without_recovery(std::string_view model_id, std::string_view error_text) {
  return format_inference_error(model_id, error_text, true, false);
}

std::expected<ExecutionProvider, EngineError> recover_from_failed_run(std::string_view model_id,
                                                                      std::string_view error_text, bool retried) {
  const ExecutionProvider was = gpu_ep_enabled_for(model_id);
  // A run that was already repeated gets no further recovery, which keeps a persistent failure
  // from looping through rebuilds.
  if (retried) return std::unexpected(format_inference_error(model_id, error_text, true, true));
  const ExecutionProvider failed = gpu_ep_enabled_for(model_id);
  if (failed == ExecutionProvider::cpu) return std::unexpected(format_inference_error(model_id, error_text, true, false));
  const bool ran_on_cpu = was == ExecutionProvider::cpu;
  // Leaving here, before the reload lock, means such an error neither counts against the provider
  // nor triggers a rebuild.
  if (is_not_provider_failure(error_text)) {
    return std::unexpected(format_inference_error(model_id, error_text, ran_on_cpu, false));
  }

  // Runners of the same model that fail together take turns: the first pins and rebuilds, the next finds
  // the model pinned and returns its error.
  const auto reload_lock = ep_reload_lock(model_id);
  // Held until the function returns, so the rebuild is finished before the next failed runner goes
  // on.
  std::lock_guard reloading(*reload_lock);
  report_gpu_infer_failure(model_id, provider_name(failed), error_text);
  // The policy is read again because another runner may have changed it while this one waited for
  // the lock.
  const ExecutionProvider current = gpu_ep_enabled_for(model_id);
  if (current == ExecutionProvider::cpu || !record_ep_failure(model_id, current)) {
    return std::unexpected(format_inference_error(model_id, error_text, ran_on_cpu, false));
  }
  // The failure is already recorded, so asking the policy again names the provider that now
  // applies.
  log_warn(kModelRegistryLogModule, "[onnx] {} {} 推理失败，改用 {} 重载会话: {}", model_id, provider_name(current),
           provider_name(gpu_ep_enabled_for(model_id)), error_text);
  // When the rebuild fails, its error replaces that of the run.
  if (auto rebuilt = rebuild_session_on_cpu(model_id); !rebuilt) return std::unexpected(std::move(rebuilt.error()));
  return failed;
}

void note_recovered_run(std::string_view model_id, ExecutionProvider failed) {
  report_cpu_recovered(model_id, provider_name(failed));
}

}  // namespace engine
