/*
 * Finds the body keypoints of a photo by fitting it into the pose model's input, running the model
 * and mapping the peaks of its output curves back to photo pixels. detect_body_pose drives the
 * steps: pose_letterbox builds the tensor and records scale and padding, run_rtmpose returns the x
 * curves and the y curves, and decode_simcc undoes that scale and padding. The same PoseLetterbox
 * must therefore serve both ends of a run. Inside the run, failures travel as plain strings.
 */
#include "portrait_retouching/body_reshaping/body_pose_detection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "image/resample.h"
#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {

namespace {

// Per channel in R, G, B order and on the 0 to 255 scale, so bytes are not divided by 255 first. A
// red value of 0 becomes (0 − 123.675) / 58.395 ≈ −2.12.
constexpr std::array<float, 3> kPoseMean = {123.675f, 116.28f, 103.53f};
constexpr std::array<float, 3> kPoseStd = {58.395f, 57.12f, 57.375f};

// Copies the values, because the outputs they are read from are destroyed when the lambda in
// run_rtmpose returns.
std::expected<FloatNdArray, std::string> pose_output_array(const Ort::Value& value) {
  const auto view = float_output_view(value);
  if (!view) return std::unexpected(view.error());
  return FloatNdArray{view->shape, std::vector<float>(view->values.begin(), view->values.end())};
}

std::expected<std::pair<FloatNdArray, FloatNdArray>, std::string> run_rtmpose(SessionSlotCell& slot,
                                                                               std::span<const float> tensor,
                                                                               uint32_t width, uint32_t height) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::pair<FloatNdArray, FloatNdArray>, std::string> {
    const std::array<int64_t, 4> shape = {1, 3, height, width};
    const std::array inputs = {float_input_tensor_over(tensor, shape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    // Checked before indexing: output 0 is taken as the x curves and output 1 as the y curves, and
    // further outputs are ignored.
    if (outputs->size() < 2) return std::unexpected(fmt::format("rtmpose 模型输出格式错误: {} 个输出", outputs->size()));
    auto x = pose_output_array((*outputs)[0]);
    if (!x) return std::unexpected(std::move(x.error()));
    auto y = pose_output_array((*outputs)[1]);
    if (!y) return std::unexpected(std::move(y.error()));
    return std::pair{std::move(*x), std::move(*y)};
  });
}

// The row offsets in simcc_argmax and decode_simcc rely on this shape. Only the curve length is
// free, and x and y may differ in it.
bool is_simcc_shape(const FloatNdArray& curves) {
  return curves.shape.size() == 3 && curves.shape[0] == 1 && curves.shape[1] == int64_t{kBodyKeypointCount} &&
         curves.shape[2] >= 1;
}

}  // namespace

// A 512 × 1024 photo for a 192 × 256 input gets scale min(0.375, 0.25) = 0.25, so it fills 128 ×
// 256 with pad_x 32 and pad_y 0.
PoseLetterbox pose_letterbox(const Rgb8Image& image, uint32_t input_width, uint32_t input_height) {
  PoseLetterbox box;
  const float by_width = static_cast<float>(input_width) / static_cast<float>(image.width);
  const float by_height = static_cast<float>(input_height) / static_cast<float>(image.height);
  // A zero width on both sides gives 0 / 0. std::min would return that NaN as its first argument,
  // while a NaN in by_height already loses to by_width.
  box.scale = std::isnan(by_width) ? by_height : std::min(by_width, by_height);
  // The caps keep the unsigned padding subtraction from wrapping and the row copies inside the
  // canvas when rounding lands above the input size.
  const uint32_t width = std::min(saturating_u32(static_cast<float>(image.width) * box.scale), input_width);
  const uint32_t height = std::min(saturating_u32(static_cast<float>(image.height) * box.scale), input_height);
  box.pad_x = (input_width - width) / 2;
  box.pad_y = (input_height - height) / 2;
  std::vector<uint8_t> canvas(std::size_t{input_width} * input_height * 3, 0);
  // A very long, thin photo can scale to a side of 0; the canvas then stays black and nothing is
  // resized.
  if (width > 0 && height > 0) {
    const Rgb8Image resized = resize_rgb8(image, width, height, ResampleFilter::Triangle);
    for (uint32_t y = 0; y < height; ++y) {
      const auto row = resized.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width * 3);
      std::copy(row, row + static_cast<std::ptrdiff_t>(width) * 3,
                canvas.begin() + static_cast<std::ptrdiff_t>(((std::size_t{y} + box.pad_y) * input_width + box.pad_x) * 3));
    }
  }
  const std::size_t plane = std::size_t{input_width} * input_height;
  box.tensor.resize(plane * 3);
  for (std::size_t i = 0; i < plane; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      box.tensor[c * plane + i] = (static_cast<float>(canvas[i * 3 + c]) - kPoseMean[c]) / kPoseStd[c];
    }
  }
  return box;
}

std::size_t simcc_argmax(const FloatNdArray& curves, std::size_t keypoint) {
  const auto length = static_cast<std::size_t>(curves.shape[2]);
  const float* row = curves.values.data() + keypoint * length;
  std::size_t best = 0;
  for (std::size_t i = 1; i < length; ++i) {
    // Comparisons with NaN are false, so without the second condition a NaN at index 0 would hold
    // the lead to the end.
    if (row[i] > row[best] || (std::isnan(row[best]) && !std::isnan(row[i]))) best = i;
  }
  return best;
}

std::expected<BodyPose, std::string> decode_simcc(const FloatNdArray& x_curves, const FloatNdArray& y_curves,
                                                  const PoseLetterbox& letterbox) {
  if (!is_simcc_shape(x_curves) || !is_simcc_shape(y_curves)) {
    return std::unexpected(std::string("rtmpose 模型输出格式错误: SimCC 输出应为 [1, 17, L]"));
  }
  BodyPose pose;
  const auto x_length = static_cast<std::size_t>(x_curves.shape[2]);
  const auto y_length = static_cast<std::size_t>(y_curves.shape[2]);
  for (std::size_t k = 0; k < kBodyKeypointCount; ++k) {
    const std::size_t ix = simcc_argmax(x_curves, k);
    const std::size_t iy = simcc_argmax(y_curves, k);
    // Curves have two bins per input pixel, hence the 0.5. With pad_x 32 and scale 0.25, a peak at
    // bin 200 is input column 100 and photo column (100 − 32) / 0.25 = 272.
    pose.keypoints[k] = {(static_cast<float>(ix) * 0.5f - static_cast<float>(letterbox.pad_x)) / letterbox.scale,
                         (static_cast<float>(iy) * 0.5f - static_cast<float>(letterbox.pad_y)) / letterbox.scale};
    pose.scores[k] = (x_curves.values[k * x_length + ix] + y_curves.values[k * y_length + iy]) * 0.5f;
  }
  return pose;
}

std::expected<BodyPose, EngineError> detect_body_pose(const Rgb8Image& image, const RtmposeModel& model) {
  // Built outside the callback, which only reads it, so a repeated run uses the same tensor and
  // padding.
  const PoseLetterbox letterbox = pose_letterbox(image, model.input_width, model.input_height);
  return run_with_gpu_recovery("rtmpose", [&]() -> std::expected<BodyPose, std::string> {
    auto curves = run_rtmpose(*model.slot, letterbox.tensor, model.input_width, model.input_height);
    if (!curves) return std::unexpected(std::move(curves.error()));
    return decode_simcc(curves->first, curves->second, letterbox);
  });
}

}  // namespace engine
