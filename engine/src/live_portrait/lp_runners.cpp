/*
 * Funnels each sub-model call through `lp_run_session`, which checks input lengths, runs inside
 * the slot and returns copied arrays. The thin wrappers above it differ in tensor names, in how
 * many outputs they ask for and in the lengths they accept. Lengths are checked by value count,
 * and fixed shapes are then written over whatever shape the model reported. Failures travel as
 * texts and are turned into `EngineError` by the callers.
 */
#include "live_portrait/lp_runners.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include <fmt/format.h>

#include "models/ort_tensors.h"

namespace engine {

namespace {

// Borrows both the name and the array, so they must outlive the run. The callers build these on
// the stack around a single call.
struct LpNamedInput {
  const char* name;
  const LpArray* array;
};

// A negative side counts as 0, so a shape with an open dimension expects no values instead of
// wrapping to a huge size. An empty shape gives 1, as for a scalar; [1, 3, 224, 224] gives 150528.
size_t lp_shape_product(std::span<const int64_t> shape) {
  int64_t product = 1;
  for (int64_t side : shape) product *= std::max<int64_t>(side, 0);
  return static_cast<size_t>(product);
}

// Runs the session on the named inputs and copies the first `wanted` outputs (all when there are fewer).
std::expected<std::vector<LpArray>, std::string> lp_run_session(SessionSlotCell& slot,
                                                                std::span<const LpNamedInput> inputs,
                                                                size_t wanted) {
  // Shape and values are separate fields that nothing else keeps in step. Checking them before the
  // slot is entered means a mismatched array never becomes a tensor, and the error names the input
  // at fault.
  for (const LpNamedInput& input : inputs) {
    const size_t due = lp_shape_product(input.array->shape);
    if (input.array->values.size() != due) return std::unexpected(lp_shape_error(input.name, input.array->values.size(), due));
  }
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<LpArray>, std::string> {
    std::vector<const char*> names;
    std::vector<Ort::Value> values;
    // Names and values are paired by position, so both lists must grow together.
    for (const LpNamedInput& input : inputs) {
      names.push_back(input.name);
      values.push_back(float_input_tensor_over(input.array->values, input.array->shape));
    }
    // Clamping lets a caller pass `SIZE_MAX` to ask for every output, and keeps `first` within the
    // names the session has. A model with fewer outputs is no error here; callers that need a
    // certain number check it themselves.
    const auto output_names = session.output_name_ptrs().first(std::min(wanted, session.output_name_ptrs().size()));
    auto outputs = session.run(names, values, output_names);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    std::vector<LpArray> arrays;
    for (const Ort::Value& output : *outputs) {
      auto view = float_output_view(output);
      if (!view) return std::unexpected(std::move(view.error()));
      // The view points into the output tensor, which is gone once this lambda returns, hence the
      // copy of the values.
      arrays.push_back(LpArray{std::move(view->shape), std::vector<float>(view->values.begin(), view->values.end())});
    }
    return arrays;
  });
}

std::expected<LpArray, std::string> lp_single_output(SessionSlotCell& slot, const LpArray& input, const char* name) {
  const std::array<LpNamedInput, 1> inputs{LpNamedInput{name, &input}};
  auto outputs = lp_run_session(slot, inputs, 1);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  // A session without outputs yields an empty list and no error, so this must come before
  // `front()`.
  if (outputs->empty()) return std::unexpected(lp_shape_error("output 0", 0, 1));
  return std::move(outputs->front());
}

// Only the count has to match: 63 values reported as [1, 63] would pass for an expected 63 and
// take the given shape. Later code can then rely on one fixed layout.
std::expected<LpArray, std::string> lp_sized(LpArray array, std::string_view what, size_t expected,
                                             std::vector<int64_t> shape) {
  if (array.values.size() != expected) return std::unexpected(lp_shape_error(what, array.values.size(), expected));
  array.shape = std::move(shape);
  return array;
}

// Feeds a plain vector to a model as a [1, expected] tensor. Only the input length is checked; the
// output comes back with whatever length the model gave.
std::expected<std::vector<float>, std::string> lp_run_flat_map(SessionSlotCell& slot, std::span<const float> input,
                                                               size_t expected) {
  if (input.size() != expected) return std::unexpected(lp_shape_error("input", input.size(), expected));
  const LpArray array{{1, static_cast<int64_t>(expected)}, {input.begin(), input.end()}};
  auto output = lp_single_output(slot, array, "input");
  if (!output) return std::unexpected(std::move(output.error()));
  return std::move(output->values);
}

}  // namespace

// Too few values are worded as out of range, anything else as incompatible: 60 of 63 takes the
// first wording, 66 of 63 the second.
std::string lp_shape_error(std::string_view what, size_t count, size_t expected) {
  return fmt::format("数组形状错误（{}）: {} 持有 {} 个值，期望 {}", count < expected ? "越界" : "不兼容", what, count,
                     expected);
}

std::expected<LpArray, std::string> lp_run_appearance_extractor(SessionSlotCell& slot, const LpArray& img) {
  auto output = lp_single_output(slot, img, "img");
  if (!output) return std::unexpected(std::move(output.error()));
  return lp_sized(std::move(*output), "feature volume", kLpVolumeValues, {1, 32, 16, 64, 64});
}

std::expected<LpMotion, std::string> lp_run_motion_extractor(SessionSlotCell& slot, const LpArray& img) {
  constexpr size_t kMotionOutputs = 7;
  const std::array<LpNamedInput, 1> inputs{LpNamedInput{"img", &img}};
  auto outputs = lp_run_session(slot, inputs, kMotionOutputs);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  if (outputs->size() < kMotionOutputs) return std::unexpected(lp_shape_error("motion outputs", outputs->size(), kMotionOutputs));
  auto& out = *outputs;
  // The first three outputs need only be non-empty; 66 appears just as the expected figure in the
  // message.
  for (size_t angle = 0; angle < 3; ++angle) {
    if (out[angle].values.empty()) return std::unexpected(lp_shape_error(fmt::format("motion output {}", angle), 0, 66));
  }
  // Outputs 4 and 6 become `exp` and `kp` and must hold exactly 63 values. Outputs 3 and 5, `t`
  // and `scale`, pass with any length, even empty, so readers must check before indexing.
  for (size_t keypoints : {4u, 6u}) {
    if (out[keypoints].values.size() != kLpKeypointValues) {
      return std::unexpected(
          lp_shape_error(fmt::format("motion output {}", keypoints), out[keypoints].values.size(), kLpKeypointValues));
    }
  }
  // Filled by position, so this order must follow the field order of `LpMotion`.
  return LpMotion{std::move(out[0].values), std::move(out[1].values), std::move(out[2].values), std::move(out[3].values),
                  std::move(out[4].values), std::move(out[5].values), std::move(out[6].values)};
}

std::expected<LpArray, std::string> lp_run_generator(SessionSlotCell& slot, const LpArray& feature_3d,
                                                     const LpArray& kp_driving, const LpArray& kp_source) {
  const std::array<LpNamedInput, 3> inputs{LpNamedInput{"feature_3d", &feature_3d},
                                           LpNamedInput{"kp_driving", &kp_driving},
                                           LpNamedInput{"kp_source", &kp_source}};
  auto outputs = lp_run_session(slot, inputs, 1);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  if (outputs->empty()) return std::unexpected(lp_shape_error("generated face", 0, kLpFaceValues));
  return lp_sized(std::move(outputs->front()), "generated face", kLpFaceValues, {1, 3, 512, 512});
}

std::expected<LpArray, std::string> lp_run_stitching(SessionSlotCell& slot, std::span<const float> input) {
  // 126 is two sets of 63 keypoint values. The output length is not checked, so the shape is taken
  // from the count.
  auto values = lp_run_flat_map(slot, input, 126);
  if (!values) return std::unexpected(std::move(values.error()));
  const auto count = static_cast<int64_t>(values->size());
  return LpArray{{1, count}, std::move(*values)};
}

std::expected<std::vector<float>, std::string> lp_run_stitching_eye(SessionSlotCell& slot,
                                                                    std::span<const float> input) {
  // 63 keypoint values and 3 ratios; `lp_check_retarget_output` judges the output length
  // afterwards.
  return lp_run_flat_map(slot, input, 66);
}

std::expected<std::vector<float>, std::string> lp_run_stitching_lip(SessionSlotCell& slot,
                                                                    std::span<const float> input) {
  return lp_run_flat_map(slot, input, 65);
}

std::expected<std::vector<float>, std::string> lp_run_landmark_model(SessionSlotCell& slot, const LpArray& input) {
  const std::array<LpNamedInput, 1> inputs{LpNamedInput{"input", &input}};
  // All outputs are fetched because the wanted one is found by size, not by position. With outputs
  // of 212, 406 and 500 values, the second is returned; the order of the model's outputs decides
  // between several that are long enough.
  auto outputs = lp_run_session(slot, inputs, SIZE_MAX);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  for (LpArray& output : *outputs) {
    if (output.values.size() >= kLpLandmarkMinValues) return std::move(output.values);
  }
  return std::unexpected(lp_landmark_output_error());
}

// Needs exactly 63 values, as 21 points of 3 coordinates, because the shape is set here without
// looking at the model's own.
std::expected<LpArray, std::string> lp_check_retarget_output(std::span<const float> values) {
  if (values.size() != kLpKeypointValues) {
    return std::unexpected(fmt::format("眼/唇 stitching 输出维 {} 期望 63", values.size()));
  }
  return LpArray{{1, 21, 3}, {values.begin(), values.end()}};
}

std::string lp_landmark_output_error() {
  return fmt::format("landmark.onnx 无有效输出（期望 ≥{} 维）", kLpLandmarkMinValues);
}

}  // namespace engine
