#include "models/session_runner.h"

#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"

namespace engine {

std::expected<std::vector<float>, std::string> run_session_single_input(SessionSlotCell& slot,
                                                                        const ModelInputTensor& input) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<float>, std::string> {
    if (session.input_name_ptrs().empty() || session.output_name_ptrs().empty()) {
      return std::unexpected("model has no input or no output");
    }
    // onnxruntime takes a mutable buffer; the caller's tensor stays untouched.
    std::vector<float> owned = input.values;
    std::array<Ort::Value, 1> inputs{float_tensor_over(owned, input.shape)};
    auto outputs = session.run(session.input_name_ptrs().first(1), inputs, session.output_name_ptrs().first(1));
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected(std::move(view.error()));
    return std::vector<float>(view->values.begin(), view->values.end());
  });
}

std::expected<std::vector<float>, EngineError> run_single_input_model(std::string_view model_id, SessionSlotCell& slot,
                                                                      const ModelInputTensor& input) {
  return run_with_gpu_recovery(model_id, [&] { return run_session_single_input(slot, input); });
}

}  // namespace engine
