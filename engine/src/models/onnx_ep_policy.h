// Which execution provider a model runs on: the process-wide GPU switch, the provider list of each model
// id, the ids that always run on the CPU, and the ids pinned to the CPU after a GPU provider failed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

enum class ExecutionProvider : uint8_t { cpu, core_ml };

// "CPU" or "CoreML": the names of logs, coded errors and failure reports.
std::string_view provider_name(ExecutionProvider provider);

// Most preferred first; always ends with the CPU. Views constant lists.
using ProviderChain = std::span<const ExecutionProvider>;

bool gpu_acceleration_enabled();
bool is_cpu_pinned(std::string_view model_id);
// Ids that never use a GPU provider: "skin_seg", "lama_inpaint", "ocr" and "ocr_*".
bool is_always_cpu_model(std::string_view model_id);

ProviderChain ep_chain(std::string_view model_id);
// The provider the model should use now.
ExecutionProvider gpu_ep_enabled_for(std::string_view model_id);

// Records that `failed` did not work for the model and answers the provider to try next, or nothing when
// `failed` was the last of its chain (or not in it). Moving on to the CPU pins the model to it.
std::optional<ExecutionProvider> record_ep_failure(std::string_view model_id, ExecutionProvider failed);
void clear_ep_pins(std::span<const std::string_view> model_ids);

// Called by every session build that finished on a provider other than the CPU.
void note_gpu_session_built();
// Whether a session was built on a GPU provider since the last configure_onnx_acceleration.
bool gpu_session_built_since_configure();

// The app's GPU switch; acts on later session builds and later inferences, never on built sessions.
void configure_onnx_acceleration(bool enabled);

}  // namespace engine
