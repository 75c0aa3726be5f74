/*
 * Runs the two flaw models through ONNX Runtime sessions held in slots and returns the first
 * output of each as a plain vector. Detection values pass through a sigmoid, inpainting values are
 * returned as they are. The last function binds both runs to their slots as callables, each
 * wrapped in the recovery sequence, which turns the text errors into coded ones.
 */
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_model_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"

namespace engine {

namespace {

constexpr std::array<int64_t, 4> kFlawDetectionShape = {1, 3, kFlawDetectionSide, kFlawDetectionSide};
constexpr std::array<int64_t, 4> kFlawImageShape = {1, 3, kFlawTileSide, kFlawTileSide};
constexpr std::array<int64_t, 4> kFlawMaskShape = {1, 1, kFlawTileSide, kFlawTileSide};

std::expected<std::vector<float>, std::string> first_float_output(
    const std::expected<std::vector<Ort::Value>, std::string>& outputs) {
  if (!outputs) return std::unexpected(outputs.error());
  if (outputs->empty()) return std::unexpected(std::string("模型输出为空"));
  const auto view = float_output_view(outputs->front());
  if (!view) return std::unexpected(view.error());
  // The values are copied out because the view refers to outputs that the callers pass as a
  // temporary.
  return std::vector<float>(view->values.begin(), view->values.end());
}

}  // namespace

float flaw_sigmoid(float x) {
  // The lower bound keeps the exponent finite; e^500 still overflows single precision to infinity,
  // so the quotient is 0. An input of 0 gives 0.5.
  const float bounded = std::max(x, -500.0f);
  if (bounded > 500.0f) return 1.0f;
  return 1.0f / (1.0f + std::exp(-bounded));
}

std::expected<std::vector<float>, std::string> run_flaw_detection(SessionSlotCell& slot, std::span<const float> input) {
  auto values = run_in_slot(slot, [&](ModelSession& session) {
    const std::array inputs = {float_input_tensor_over(input, kFlawDetectionShape)};
    return first_float_output(session.run(inputs));
  });
  // An error is passed on untouched; the sigmoid is applied in place only to a successful result.
  if (values) std::ranges::transform(*values, values->begin(), flaw_sigmoid);
  return values;
}

std::expected<std::vector<float>, std::string> run_flaw_inpainting(SessionSlotCell& slot, std::span<const float> image,
                                                                   std::span<const float> mask) {
  return run_in_slot(slot, [&](ModelSession& session) {
    // Inputs are matched by position in these two arrays, so names and tensors must keep the same
    // order.
    const std::array<const char*, 2> names = {"image", "mask"};
    const std::array inputs = {float_input_tensor_over(image, kFlawImageShape),
                               float_input_tensor_over(mask, kFlawMaskShape)};
    return first_float_output(session.run(names, inputs, session.output_name_ptrs()));
  });
}

FlawModels flaw_models_from_slots(SessionSlot detection, SessionSlot inpainting) {
  FlawModels models;
  // The callable keeps the slot itself, so it stays usable after this function's parameters are
  // gone.
  models.detect = [slot = std::move(detection)](std::span<const float> input) {
    return run_with_gpu_recovery("flaw_detection", [&] { return run_flaw_detection(*slot, input); });
  };
  models.inpaint = [slot = std::move(inpainting)](std::span<const float> image, std::span<const float> mask) {
    return run_with_gpu_recovery("flaw_inpainting", [&] { return run_flaw_inpainting(*slot, image, mask); });
  };
  return models;
}

}  // namespace engine
