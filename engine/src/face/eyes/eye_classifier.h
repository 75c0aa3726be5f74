// The eye-state classifier: one 8-bit RGB eye crop in, the probabilities that the eye is open and closed out.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kEyeClassifierSide = 224;

struct EyeProbabilities {
  float open = 0;
  float closed = 0;
};

// The crop at 224 × 224: a crop of that size as it is, any other bilinearly resampled with half-pixel
// centres and edge-clamped neighbours, rounded half away from zero.
Rgb8Image resize_for_eye_classifier(const Rgb8Image& image);

// [1, 3, 224, 224] planar R, G, B, ImageNet-normalised, from a 224 × 224 image.
std::vector<float> eye_classifier_tensor(const Rgb8Image& image);

// Softmax of the first two outputs: closed, then open. Fails with "模型输出格式错误: len={}" below two values.
std::expected<EyeProbabilities, EngineError> eye_probabilities_from_output(std::span<const float> output);

// Locks the slot, feeds the one input tensor and returns the first output, all its values in order.
std::expected<std::vector<float>, std::string> run_session_eye_classifier(SessionSlotCell& slot,
                                                                         std::span<const float> tensor);

// The whole classification of one crop, run by the GPU-recovery sequence under the id "eye_classifier".
std::expected<EyeProbabilities, EngineError> run_eye_classifier(SessionSlotCell& slot, const Rgb8Image& image);

// run_eye_classifier with its error dropped: a crop the classifier cannot judge has no answer.
std::optional<EyeProbabilities> classify_eye_crop(SessionSlotCell& slot, const Rgb8Image& crop);

}  // namespace engine
