// Coded errors of model loading and inference, and the keyword tests that classify failure texts.
//
// A coded text reads "[CODE:cause=CAUSE:model=ID] USER MESSAGE|detail=DETAIL" (bridge/error_tag.h). The app
// recognises it by this form and shows the user message, so the form and the texts below are fixed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/error_tag.h"
#include "runtime/engine_error.h"

namespace engine {

using bridge::kInferenceFailedCode;
using bridge::kModelLoadFailedCode;

// Characters (code points, not bytes) of the underlying text kept as detail.
inline constexpr size_t kDetailMaxChars = 480;

enum class ErrorCause {
  panic,
  oom,
  missing_file,
  corrupt_model,
  image_input,
  model_output,
  gpu_ep,
  onnx_runtime,
  unknown
};

// The cause word of a coded text: "oom", "missing_file", "gpu_ep", ...
std::string_view cause_word(ErrorCause cause);

// A cause with the user message chosen for it.
struct ClassifiedError {
  ErrorCause cause;
  std::string_view user_message;
};

// --- Keyword tests: plain substring tests. "lowered" tests expect text that went through
// lower_unicode; `is_missing_file_error` expects the raw text.

// Unicode lower case of a UTF-8 text. Bytes that are not UTF-8 are kept as they are.
std::string lower_unicode(std::string_view text);

bool is_memory_error(std::string_view lowered);
bool is_missing_file_error(std::string_view raw);
bool is_corrupt_model_error(std::string_view lowered);
bool is_gpu_ep_error(std::string_view lowered);
bool is_image_input_error(std::string_view lowered);
bool is_model_output_error(std::string_view lowered);
bool is_runtime_error(std::string_view lowered);
bool is_panic_error(std::string_view lowered);

// --- Decisions of the loader and of the run-and-recover sequence. Both take the raw text.

// A load failure that another execution provider may cure: not a missing file, not a corrupt model.
bool is_load_provider_failure(std::string_view error_text);
bool is_load_provider_failure(const EngineError& error);
// An inference failure that a CPU retry cannot cure: a panic, memory, bad image input or bad output.
bool is_not_provider_failure(std::string_view error_text);

// --- Classification and coded texts.

// The text a caught panic of an inference run carries, which the panic test matches.
std::string inference_panic_text(std::string_view panic_message);

// `fell_back`: the failed attempt was the CPU load after a failed GPU-provider load.
ClassifiedError classify_load_error(std::string_view error_text, bool fell_back);
// `ran_on_cpu`: the failed run was not on a GPU provider; `after_cpu_retry`: the failure came from the
// retry after the CPU rebuild.
ClassifiedError classify_inference_error(std::string_view error_text, bool ran_on_cpu, bool after_cpu_retry);

// The first kDetailMaxChars characters followed by "…" when the text is longer; else the text.
std::string truncate_detail(std::string_view text);

// "[{code}:cause={cause}:model={model_id}] {user message}|detail={truncated detail}".
std::string coded_error_text(std::string_view code, const ClassifiedError& classified, std::string_view model_id,
                             std::string_view error_text);

// The coded model-load error of a failure; `provider` names the provider of the failed attempt ("CPU",
// "CoreML"). Logs the classification and the whole text at error level. An EngineError counts by its
// message (its display form).
EngineError format_model_load_error(std::string_view model_id, std::string_view error_text, bool fell_back,
                                    std::string_view provider);
EngineError format_model_load_error(std::string_view model_id, const EngineError& error, bool fell_back,
                                    std::string_view provider);
// The same for a plain text, with provider "CPU".
EngineError model_load_error_from_text(std::string_view model_id, std::string_view text, bool fell_back);

// The coded inference error of a failure; logs it at error level.
EngineError format_inference_error(std::string_view model_id, std::string_view error_text, bool ran_on_cpu,
                                   bool after_cpu_retry);
EngineError format_inference_error(std::string_view model_id, const EngineError& error, bool ran_on_cpu,
                                   bool after_cpu_retry);

}  // namespace engine
