// The two flaw models' session runs and their wrapping in the run-and-recover sequence.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr int64_t kFlawDetectionSide = 768;
inline constexpr int64_t kFlawTileSide = 576;

// max(x, −500), then 1 above 500, else 1 / (1 + e^−x) in single precision.
float flaw_sigmoid(float x);

// Every value of the first output through the sigmoid; input [1, 3, 768, 768]. Errors are the runtime's
// text (no output at all included).
std::expected<std::vector<float>, std::string> run_flaw_detection(SessionSlotCell& slot, std::span<const float> input);
// Every value of the first output, unchanged; inputs "image" [1, 3, 576, 576] and "mask" [1, 1, 576, 576].
std::expected<std::vector<float>, std::string> run_flaw_inpainting(SessionSlotCell& slot, std::span<const float> image,
                                                                   std::span<const float> mask);

// The flaw removal's two model runs, as coded results; tests put their own in.
struct FlawModels {
  std::function<std::expected<std::vector<float>, EngineError>(std::span<const float> input)> detect;
  std::function<std::expected<std::vector<float>, EngineError>(std::span<const float> image,
                                                               std::span<const float> mask)>
      inpaint;
};

// The runs above on these slots, each under the run-and-recover sequence of its model id.
FlawModels flaw_models_from_slots(SessionSlot detection, SessionSlot inpainting);

}  // namespace engine
