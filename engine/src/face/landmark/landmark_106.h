// 106 landmark points of a face (eyes, brows, nose, lips, jaw) from the model "landmark_106".
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kLandmark106ModelId = "landmark_106";
inline constexpr size_t kLandmark106Points = 106;

// The points of the model on an S × S crop (S the model's input side), in crop pixels 0..S and the
// model's point order. The crop goes in as planar B, G, R of raw bytes. Errors: "2D106 输入须为 {}×{}，当前
// {}×{}", the coded inference error, "2D106 输出长度错误: 期望212，实际{}".
std::expected<std::vector<FacePoint>, EngineError> run_landmark_106(const SquareInputModel& model,
                                                                    const Rgb8Image& crop);

// The points of a detected face in photo pixels: the face aligned by its five key points to the ArcFace
// template scaled to S, the model run on that crop, the points mapped back through the inverse alignment
// (a near-singular alignment leaves them in crop pixels, with a warning). Errors: the alignment's and
// run_landmark_106's.
std::expected<std::vector<FacePoint>, EngineError> align_face_from_landmark106(const SquareInputModel& model,
                                                                               const Rgb8Image& photo,
                                                                               const DetectedFace& face);

// The 212 model values (x, y pairs in −1..1) as points of an S × S crop: (v + 1) × 0.5 × S.
std::expected<std::vector<FacePoint>, std::string> landmark_106_points(std::span<const float> output, uint32_t side);

}  // namespace engine
