// Opening the session of a model file named twice, by its path on disk and by its relative model path:
// the encrypted bundle wins when it holds the relative path.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/model_session.h"
#include "runtime/engine_error.h"

namespace engine {

// The decrypted bundle entry of `relative_path`; nothing for an empty path, no open bundle or no entry.
std::optional<std::vector<uint8_t>> bundle_model_bytes(std::string_view relative_path);

// From `bytes` when there are any, else from `file_path`, on `intra_op_threads` threads (0: the policy's count),
// its runs treating the arena as `arena` says. Errors are coded model-load errors.
std::expected<ModelSession, EngineError> open_model_session(std::string_view model_id, const std::string& file_path,
                                                            const std::optional<std::vector<uint8_t>>& bytes,
                                                            uint32_t intra_op_threads = 0,
                                                            RunArena arena = RunArena::shrink_after_each_run);

// From the bundle entry of `relative_path` when the bundle holds it, else from `file_path`.
std::expected<ModelSession, EngineError> open_model_session(std::string_view model_id, const std::string& file_path,
                                                            std::string_view relative_path,
                                                            uint32_t intra_op_threads = 0);

// One live_portrait sub-model: the bundle entry "live_portrait/<file>", else <folder>/<file>.
std::expected<ModelSession, EngineError> load_live_portrait_part(const std::string& folder, std::string_view file_name);

}  // namespace engine
