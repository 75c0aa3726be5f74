// The pure steps of face re-animation between the model runs: the network input of a crop, head pose from
// angle bins, posed keypoints, landmark points in network space, eye and lip opening ratios, keypoint deltas
// and the generated face as an image.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/lp_runners.h"

namespace engine {

inline constexpr uint32_t kLpNetSide = 256;

// [1, 3, 256, 256] in 0..1, the crop resized with the Catmull-Rom cubic.
LpArray lp_net_input(const Rgb8Image& crop);

// Degrees of one bins array: the soft-argmax of 66 bins, else the first value; none is a shape failure.
std::expected<float, std::string> lp_headpose_degrees(std::span<const float> bins);
// Row-major 3 × 3 from pitch, yaw and roll in degrees.
std::array<float, 9> lp_rotation_matrix(float pitch, float yaw, float roll);
// (kp · R + exp) · scale + (t0, t1, 0) per keypoint.
std::expected<LpArray, std::string> lp_transform_keypoints(const LpMotion& motion);

// Photo points through the 512 crop's matrix, halved to the network input.
std::vector<FacePoint> lp_crop_landmarks_256(const Matrix3& to_crop, std::span<const FacePoint> points);
// [left of S, right of S, left of D]; [lip of S, lip of D]. Points follow the 203-point layout.
std::array<float, 3> lp_eye_retarget_input(std::span<const FacePoint> source, std::span<const FacePoint> driving);
std::array<float, 2> lp_lip_retarget_input(std::span<const FacePoint> source, std::span<const FacePoint> driving);

// driving += delta · min(w, 1); nothing for a weight that is not finite or not above 0.
void lp_add_keypoint_delta(LpArray& driving, const LpArray& delta, float weight);
// A corrected copy of the driving keypoints; an output of the wrong size logs a warning and changes nothing.
LpArray lp_apply_stitching_delta(const LpArray& driving, const LpArray& stitching);

// W × H RGB from [1, 3, H, W], values clamped to 0..1.
Rgb8Image lp_output_to_rgb(const LpArray& face);

}  // namespace engine
