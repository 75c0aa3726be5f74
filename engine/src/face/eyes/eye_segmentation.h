// The face-mesh model on one aligned 256 × 256 face: 478 landmarks in the crop's pixels, and the
// landmark indices of the two eyes that the eye features read from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kFaceMeshModelId = "face_mesh";
inline constexpr uint32_t kFaceMeshSide = 256;
inline constexpr size_t kFaceMeshPointCount = 478;
inline constexpr size_t kFaceMeshOutputLength = kFaceMeshPointCount * 3;

// x to the right, y downwards in the pixels of the 256 × 256 input; z as the model gives it.
struct FaceMeshPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

// The landmark indices of one eye. With the face upright the first eye lies on the right of the image.
struct EyeLandmarkSet {
  // Two corners, two points on one lid and their partners on the other lid.
  std::array<size_t, 6> aspect_points;
  // The eye opening as a polygon; aspect_points[0] and [1] are its corners.
  std::array<size_t, 16> contour;
  std::array<size_t, 4> iris;
};

inline constexpr EyeLandmarkSet kFirstEye{
    {362, 263, 386, 387, 374, 373},
    {362, 382, 381, 380, 374, 373, 390, 249, 263, 466, 388, 387, 386, 385, 384, 398},
    {474, 475, 476, 477}};
inline constexpr EyeLandmarkSet kSecondEye{
    {33, 133, 159, 158, 145, 153},
    {33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246},
    {469, 470, 471, 472}};

// [1, 256, 256, 3] (row, column, channel R, G, B), each value byte / 255.
std::vector<float> face_mesh_input_tensor(const Rgb8Image& crop);

// The model's values grouped into points; fails with "输出长度错误: {} != 1434" unless there are exactly 1434.
std::expected<std::vector<FaceMeshPoint>, EngineError> face_mesh_points_from_output(std::span<const float> output);

// Locks the slot, runs the tensor and returns the first output, all its values in order.
std::expected<std::vector<float>, std::string> run_face_mesh_session(SessionSlotCell& slot, std::span<const float> tensor);

// The 478 landmarks of a 256 × 256 crop, run by the GPU-recovery sequence under the id "face_mesh". Fails
// with "输入图像必须是256x256，当前: {}x{}" for another size.
std::expected<std::vector<FaceMeshPoint>, EngineError> eye_segmentation_for_face(SessionSlotCell& slot,
                                                                                 const Rgb8Image& crop);

}  // namespace engine
