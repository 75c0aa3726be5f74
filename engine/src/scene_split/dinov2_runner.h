// Runs of the DINOv2 scene model on one prepared input: on the preloaded session (its slot locked for
// the run) or on a session that only the running job holds.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kDinov2SceneModelId = "dinov2_scene";

std::expected<std::vector<float>, std::string> run_session_dinov2(SessionSlotCell& slot, std::span<const float> tensor);
std::expected<std::vector<float>, std::string> run_owned_session_dinov2(ModelSession* session,
                                                                        std::span<const float> tensor);

// The job's own session, created from the model file; after a GPU failure it is created anew on the CPU.
class OwnedDinov2Session {
 public:
  static std::expected<OwnedDinov2Session, EngineError> open(std::string model_file);

  // The run by the model-run sequence: report, CPU pin, a new session on the CPU, one retry.
  std::expected<std::vector<float>, EngineError> run(std::span<const float> tensor);

 private:
  OwnedDinov2Session(std::string model_file, ModelSession session)
      : model_file_(std::move(model_file)), session_(std::move(session)) {}

  std::expected<void, EngineError> recover(std::string_view error_text, bool retried);

  std::string model_file_;
  std::optional<ModelSession> session_;
};

}  // namespace engine
