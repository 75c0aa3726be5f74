// The 203 crop points of a face from the pack's landmark model: an upright 224 × 224 crop around the
// face's 106 landmarks, the model's output checked and mapped back to the image.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/lp_runners.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kLpLandmarkSide = 224;
inline constexpr size_t kLpCropPointCount = 203;

// [1, 3, 224, 224] of byte / 255; a crop of another size fails with "landmark 输入须 224×224，当前 W×H".
std::expected<LpArray, std::string> lp_landmark_input(const Rgb8Image& crop);

// The 203 points in image pixels; the failure of the warp, the input, the guarded run or a short output.
std::expected<std::vector<FacePoint>, EngineError> lp_refine_crop_points(SessionSlotCell& landmark_slot,
                                                                         const Rgb8Image& image,
                                                                         std::span<const FacePoint> points_106);

}  // namespace engine
