// The single-input model runner that the face model wrappers share: one 4-D float tensor in, the first
// output out as a flat list; and the same run wrapped in the run-and-recover sequence of the model runtime.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

// A contiguous float tensor of four dimensions in the order the model takes them (NCHW, or NHWC).
struct ModelInputTensor {
  std::array<int64_t, 4> shape{};
  std::vector<float> values;  // shape's product, row-major
};

// Locks the slot, feeds the tensor to the model's first input and returns output 0 as floats (length the
// product of its dimensions, 0 when one is negative). No retry, no classification: onnxruntime's text, or
// the text of a fault inside the run (which poisons the slot), comes back unchanged.
std::expected<std::vector<float>, std::string> run_session_single_input(SessionSlotCell& slot,
                                                                        const ModelInputTensor& input);

// The same run by the model-run sequence (GPU failure report, CPU pin and rebuild, one retry); failures
// come back as the coded inference error of `model_id`.
std::expected<std::vector<float>, EngineError> run_single_input_model(std::string_view model_id, SessionSlotCell& slot,
                                                                      const ModelInputTensor& input);

}  // namespace engine
