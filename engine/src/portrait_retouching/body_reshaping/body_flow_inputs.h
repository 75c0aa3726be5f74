// The body flow model's inputs: the person crop around the confident keypoints, its skeleton map, both
// at 256 × 256, and the crop geometry that the flow is later placed by.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "portrait_retouching/body_reshaping/fbbr_precompute.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::size_t kSkeletonChannels = 13;

// Keypoint pairs drawn into channels 0 … 11; channel 12 holds them all.
inline constexpr std::array<std::pair<std::size_t, std::size_t>, 12> kSkeletonLimbs = {{
    {6, 5}, {5, 11}, {6, 12}, {12, 11}, {5, 7}, {7, 9}, {6, 8}, {8, 10}, {11, 13}, {13, 15}, {12, 14}, {14, 16}}};

struct BodyFlowInputs {
  std::vector<float> image;         // [1, 3, 256, 256], planes B, G, R, (v / 255 − 0.5) × 2
  std::vector<float> skeleton_map;  // [1, 13, 256, 256], +1 limb, −1 background
  FbbrPrecompute geometry;          // everything but the flow
};

// How the skeleton is drawn for a crop: line thickness and the scale it is drawn at.
struct SkeletonDrawing {
  uint32_t thickness = 2;
  float scale = 1.0f;
  uint32_t width = 0;
  uint32_t height = 0;
};
SkeletonDrawing skeleton_drawing(uint32_t crop_width, uint32_t crop_height);

// Writes 2.0 into channel c of an interleaved 13-channel map along the segment, with a square brush
// reaching thickness / 2 pixels to each side; pixels outside the map are skipped.
void draw_skeleton_limb(std::span<float> map, std::size_t channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t width, uint32_t height, uint32_t thickness);

// Nothing with fewer than 8 keypoints above 0.3 or a crop under 50 pixels either way.
std::optional<BodyFlowInputs> prepare_fbbr_inputs(const Rgb8Image& image, const BodyPose& pose);

// Output 0 of the model run by name on both inputs, under the fall-back of "fbbr"; an output under
// 256 × 256 × 2 values is the model's inference error.
std::expected<std::vector<float>, EngineError> run_fbbr(SessionSlotCell& slot, const BodyFlowInputs& inputs);

}  // namespace engine
