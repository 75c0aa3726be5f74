// The face-parsing model on one aligned 512 × 512 face crop: a class index for every pixel.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kFaceParsingSide = 512;

// Row-major, one class per pixel: the model's output channel with the highest score. The classes'
// meaning is the model's.
struct FaceLabelMap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> labels;
};

// [1, 3, 512, 512] planar R, G, B, ImageNet-normalised.
std::vector<float> face_parsing_input_tensor(const Rgb8Image& crop);

// Arg-max over the channels of the first batch entry of [1, C, H, W] scores (at least C × H × W values);
// ties keep the lower channel, and fewer than two channels give label 0 everywhere.
FaceLabelMap face_labels_from_scores(std::span<const float> scores, int64_t channels, int64_t height, int64_t width);

// Locks the slot, runs the tensor and reduces the [1, C, H, W] output to labels before letting go. An
// output of another rank fails.
std::expected<FaceLabelMap, std::string> run_face_parsing_session(SessionSlotCell& slot, std::span<const float> tensor);

// The label map of a 512 × 512 crop, run by the GPU-recovery sequence under the id "face_parsing". Fails
// with "face parsing 需要 512x512，实际 {}x{}" for another crop and "face parsing 输出尺寸 {}x{}，期望 512x512"
// for another output size.
std::expected<FaceLabelMap, EngineError> parse_face_regions(SessionSlotCell& slot, const Rgb8Image& crop);

}  // namespace engine
