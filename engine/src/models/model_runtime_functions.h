// The bridge functions of the model runtime: loading and releasing models, the id lists, the GPU switch
// and its state, and the GPU failure reports.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/records/system.h"
#include "models/onnx_ep_policy.h"  // configure_onnx_acceleration
#include "runtime/engine_error.h"

namespace engine {

void clear_basic_models();
std::vector<bridge::OnnxGpuInferFailReport> drain_onnx_gpu_infer_fail_reports();
std::vector<std::string> get_basic_model_ids();
std::vector<std::string> get_deferred_model_ids();
std::expected<void, EngineError> load_model(const std::string& model_id, const std::string& model_path,
                                            const std::string& relative_path);
bool onnx_gpu_acceleration_active();
void release_deferred_model(const std::string& model_id);

}  // namespace engine
