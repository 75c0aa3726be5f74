/*
 * Thin adapters that hand each bridge call to the loader, the registry, the provider policy or the
 * report queue. Releasing a deferred model is the one call with steps of its own: the id is
 * trimmed, the model released, then cached memory.
 */
#include "models/model_runtime_functions.h"

#include "models/load_model.h"
#include "models/onnx_infer_telemetry.h"
#include "models/registry/model_ids.h"
#include "models/registry/model_lifecycle.h"
#include "runtime/cached_memory.h"
#include "runtime/unicode_whitespace.h"

namespace engine {

void clear_basic_models() { clear_basic_and_deferred_models(); }

// A report is handed out once: draining empties the queue, so the caller must keep what it gets.
std::vector<bridge::OnnxGpuInferFailReport> drain_onnx_gpu_infer_fail_reports() { return drain_gpu_infer_reports(); }

std::vector<std::string> get_basic_model_ids() { return {kBasicModelIds.begin(), kBasicModelIds.end()}; }

std::vector<std::string> get_deferred_model_ids() { return {kDeferredModelIds.begin(), kDeferredModelIds.end()}; }

std::expected<void, EngineError> load_model(const std::string& model_id, const std::string& model_path,
                                            const std::string& relative_path) {
  return load_model_api(model_id, model_path, relative_path);
}

// Can be false while the GPU switch is on, until a session has been built on a GPU provider.
bool onnx_gpu_acceleration_active() { return gpu_session_built_since_configure(); }

void release_deferred_model(const std::string& model_id) {
  release_deferred_model_by_id(trim_unicode_whitespace(model_id));
  release_cached_memory();
}

}  // namespace engine
