// The body pose step: the photo letterboxed into the pose model's input, one run, and the SimCC decode.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/shared/float_nd_array.h"
#include "runtime/engine_error.h"

namespace engine {

// Where the photo sits in the model's input.
struct PoseLetterbox {
  float scale = 0.0f;
  uint32_t pad_x = 0;
  uint32_t pad_y = 0;
  std::vector<float> tensor;  // [1, 3, H, W], planar R, G, B, (v − mean) / std
};

PoseLetterbox pose_letterbox(const Rgb8Image& image, uint32_t input_width, uint32_t input_height);

// The first index of the largest value of row [0, k, ·]; NaN never wins; 0 for an empty row.
std::size_t simcc_argmax(const FloatNdArray& curves, std::size_t keypoint);

// Both outputs [1, 17, L] with L ≥ 1; anything else is a malformed output of the model.
std::expected<BodyPose, std::string> decode_simcc(const FloatNdArray& x_curves, const FloatNdArray& y_curves,
                                                  const PoseLetterbox& letterbox);

// Letterbox, the run under the fall-back of "rtmpose", decode. Errors are the coded inference error.
std::expected<BodyPose, EngineError> detect_body_pose(const Rgb8Image& image, const RtmposeModel& model);

}  // namespace engine
