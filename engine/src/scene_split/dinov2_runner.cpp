#include "scene_split/dinov2_runner.h"

#include <array>
#include <mutex>

#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/ort_tensors.h"
#include "models/registry/ep_reload_locks.h"
#include "models/registry/gpu_recovery.h"
#include "runtime/ai_engine_error.h"
#include "runtime/logging.h"
#include "scene_split/dinov2_scene_log.h"
#include "scene_split/scene_input.h"

namespace engine {
namespace {

std::expected<std::vector<float>, std::string> run_dinov2(ModelSession& session, std::span<const float> tensor) {
  if (session.output_name_ptrs().empty()) return std::unexpected("DINOv2 模型没有输出");
  std::vector<float> owned(tensor.begin(), tensor.end());
  constexpr std::array<int64_t, 4> kShape{1, 3, kSceneInputSide, kSceneInputSide};
  const std::array<Ort::Value, 1> inputs{float_tensor_over(owned, kShape)};
  constexpr std::array<const char*, 1> kInputNames{"input"};
  auto outputs = session.run(kInputNames, inputs, session.output_name_ptrs().first(1));
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  auto view = float_output_view(outputs->front());
  if (!view) return std::unexpected(std::move(view.error()));
  return std::vector<float>(view->values.begin(), view->values.end());
}

}  // namespace

std::expected<std::vector<float>, std::string> run_session_dinov2(SessionSlotCell& slot, std::span<const float> tensor) {
  return run_in_slot(slot, [&](ModelSession& session) { return run_dinov2(session, tensor); });
}

std::expected<std::vector<float>, std::string> run_owned_session_dinov2(ModelSession* session,
                                                                        std::span<const float> tensor) {
  if (session == nullptr) return std::unexpected("DINOv2 未加载");
  return run_dinov2(*session, tensor);
}

std::expected<OwnedDinov2Session, EngineError> OwnedDinov2Session::open(std::string model_file) {
  auto session = create_model_session(kDinov2SceneModelId, model_file);
  if (!session) return std::unexpected(std::move(session.error()));
  return OwnedDinov2Session(std::move(model_file), std::move(*session));
}

std::expected<std::vector<float>, EngineError> OwnedDinov2Session::run(std::span<const float> tensor) {
  auto run_once = [&] { return run_owned_session_dinov2(session_ ? &*session_ : nullptr, tensor); };
  if (!gpu_recovery_applies(kDinov2SceneModelId)) {
    auto outcome = run_once();
    if (!outcome) return std::unexpected(inference_error_without_recovery(kDinov2SceneModelId, outcome.error()));
    return std::move(*outcome);
  }
  std::optional<ExecutionProvider> failed;
  for (;;) {
    const ExecutionProvider running_on = gpu_ep_enabled_for(kDinov2SceneModelId);
    auto outcome = run_once();
    if (outcome) {
      if (failed) note_recovered_run(kDinov2SceneModelId, *failed);
      return std::move(*outcome);
    }
    if (auto recovered = recover(outcome.error(), failed.has_value()); !recovered) {
      return std::unexpected(std::move(recovered.error()));
    }
    failed = running_on;
  }
}

// As the registry's recovery, except that the session rebuilt on the CPU is this job's own: the
// registered session of the model (if any) is not the one that failed.
std::expected<void, EngineError> OwnedDinov2Session::recover(std::string_view error_text, bool retried) {
  const std::string_view id = kDinov2SceneModelId;
  if (retried) return std::unexpected(format_inference_error(id, error_text, true, true));
  const ExecutionProvider failed = gpu_ep_enabled_for(id);
  if (failed == ExecutionProvider::cpu) return std::unexpected(format_inference_error(id, error_text, true, false));
  if (is_not_provider_failure(error_text)) return std::unexpected(format_inference_error(id, error_text, false, false));
  const auto reload_lock = ep_reload_lock(id);
  std::lock_guard reloading(*reload_lock);
  report_gpu_infer_failure(id, provider_name(failed), error_text);
  const ExecutionProvider current = gpu_ep_enabled_for(id);
  if (current == ExecutionProvider::cpu || !record_ep_failure(id, current)) {
    return std::unexpected(format_inference_error(id, error_text, false, false));
  }
  log_warn(kDinov2SceneLogModule, "[onnx] {} {} 推理失败，改用 {} 重载会话: {}", id, provider_name(current),
           provider_name(gpu_ep_enabled_for(id)), error_text);
  session_.reset();
  auto rebuilt = create_model_session(id, model_file_);
  if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
  session_ = std::move(*rebuilt);
  return {};
}

}  // namespace engine
