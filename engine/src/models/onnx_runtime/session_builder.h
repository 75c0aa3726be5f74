// Builds the inference session of a model: fixed session options, and the providers that the policy gives
// the model id tried in order, falling back (and pinning the model to the CPU) when a GPU provider fails.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/model_session.h"
#include "runtime/engine_error.h"

namespace engine {

// Applies the options of one attempt on `provider` to `options` (optimisation level, the provider through
// `backend`, intra-op threads) and answers the thread count. Everything else stays at onnxruntime's defaults.
// `intra_op_threads` sets the thread count; kPolicyIntraOpThreads leaves it to the cores and the provider.
inline constexpr uint32_t kPolicyIntraOpThreads = 0;
std::expected<uint32_t, std::string> create_ort_session(Ort::SessionOptions& options, ExecutionProvider provider,
                                                       const ProviderBackend& backend,
                                                       uint32_t intra_op_threads = kPolicyIntraOpThreads);

// Errors are coded model-load errors. `arena` is what the session's runs do with the arena they grow.
std::expected<ModelSession, EngineError> create_model_session(std::string_view model_id, const std::string& path,
                                                              uint32_t intra_op_threads = kPolicyIntraOpThreads,
                                                              RunArena arena = RunArena::shrink_after_each_run);
std::expected<ModelSession, EngineError> create_model_session_from_bytes(
    std::string_view model_id, std::span<const uint8_t> bytes, uint32_t intra_op_threads = kPolicyIntraOpThreads,
    RunArena arena = RunArena::shrink_after_each_run);

}  // namespace engine
