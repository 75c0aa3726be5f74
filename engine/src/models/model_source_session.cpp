/*
 * Chooses between bundle bytes and a disk file, then hands the choice to the session builder,
 * which picks the provider. The path overload looks up the bytes and passes them to the bytes
 * overload. The live_portrait loader makes the same choice itself so that it can log which source
 * it used.
 */
#include "models/model_source_session.h"

#include <filesystem>

#include "models/bundle/embedded_models.h"
#include "models/models_log.h"
#include "models/onnx_runtime/session_builder.h"
#include "runtime/logging.h"

namespace engine {

std::optional<std::vector<uint8_t>> bundle_model_bytes(std::string_view relative_path) {
  if (relative_path.empty()) return std::nullopt;
  return read_bundle_entry(relative_path);
}

std::expected<ModelSession, EngineError> open_model_session(std::string_view model_id, const std::string& file_path,
                                                            const std::optional<std::vector<uint8_t>>& bytes,
                                                            uint32_t intra_op_threads, RunArena arena) {
  // Tests whether the optional is set, not whether it has content: a set but empty vector still
  // goes to the bytes route, and the file is not tried.
  if (bytes) return create_model_session_from_bytes(model_id, *bytes, intra_op_threads, arena);
  return create_model_session(model_id, file_path, intra_op_threads, arena);
}

std::expected<ModelSession, EngineError> open_model_session(std::string_view model_id, const std::string& file_path,
                                                            std::string_view relative_path,
                                                            uint32_t intra_op_threads) {
  return open_model_session(model_id, file_path, bundle_model_bytes(relative_path), intra_op_threads);
}

// Every part is built under the id "live_portrait", so when one part falls back to the CPU the pin
// also holds for parts built later.
std::expected<ModelSession, EngineError> load_live_portrait_part(const std::string& folder, std::string_view file_name) {
  if (const auto bytes = bundle_model_bytes("live_portrait/" + std::string(file_name))) {
    log_info(kModelsLogModule, "加载 live_portrait {}: embedded", file_name);
    return create_model_session_from_bytes("live_portrait", *bytes);
  }
  const std::string path = (std::filesystem::path(folder) / file_name).string();
  log_info(kModelsLogModule, "加载 live_portrait {}: {}", file_name, path);
  return create_model_session("live_portrait", path);
}

}  // namespace engine
