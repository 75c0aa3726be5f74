// The 106 landmark points of a face: picking feature subsets, and the error of a face without them.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The label that names the donor face in landmark errors and log lines.
inline constexpr std::string_view kDonorFaceLabel = "目标人脸";

// One point per index, in the order of the indices: point k is landmark indices[k]. Every index lies
// within the landmark set (the index lists are the caller's constants).
std::vector<FacePoint> pick_landmark_points(std::span<const size_t> indices, std::span<const FacePoint> landmarks);

// Whether the face carries exactly 106 points, so that no image is read for them.
bool carries_landmarks_106(const DetectedFace& face);

// The face's 106 points in the pixels of `image`: the ones it carries when there are exactly 106, else the
// landmark model's on the face's context crop. Errors: missing_landmarks_106_error, the crop's and the
// model's, "需要 106 个关键点，当前 {count}".
std::expected<std::vector<FacePoint>, EngineError> detect_face_landmarks_106(const DetectedFace& face,
                                                                             std::string_view label,
                                                                             const Rgb8Image& image);

// A face with no 106 points at hand while the landmark model is not loaded; `label` names the face.
EngineError missing_landmarks_106_error(std::string_view label);

}  // namespace engine
