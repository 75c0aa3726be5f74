#include "live_portrait/lp_driving_keypoints.h"

#include <algorithm>
#include <vector>

#include "live_portrait/lp_keypoints.h"

namespace engine {

namespace {

constexpr size_t kLpDrivingKeypoints = 21;

std::expected<void, std::string> lp_check_motion_keypoints(const LpMotion& motion) {
  if (motion.kp.size() != kLpKeypointValues || motion.exp.size() != kLpKeypointValues) {
    return std::unexpected(
        lp_shape_error("keypoints", std::min(motion.kp.size(), motion.exp.size()), kLpKeypointValues));
  }
  if (motion.scale.empty()) return std::unexpected(lp_shape_error("scale", 0, 1));
  return {};
}

float lp_value_or_zero(const std::vector<float>& values, size_t index) {
  return index < values.size() ? values[index] : 0.0f;
}

// (points · R) · scale + shift, row by row.
LpArray lp_rotate_scale_shift(const std::vector<float>& points, const std::array<float, 9>& r, float scale,
                              const std::array<float, 3>& shift) {
  LpArray out{{1, kLpDrivingKeypoints, 3}, std::vector<float>(kLpKeypointValues)};
  for (size_t i = 0; i < kLpDrivingKeypoints; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      float rotated = 0.0f;
      for (size_t k = 0; k < 3; ++k) rotated += points[3 * i + k] * r[3 * k + j];
      out.values[3 * i + j] = rotated * scale + shift[j];
    }
  }
  return out;
}

}  // namespace

std::expected<HeadAngles, std::string> lp_motion_angles(const LpMotion& motion) {
  const auto pitch = lp_headpose_degrees(motion.pitch);
  const auto yaw = lp_headpose_degrees(motion.yaw);
  const auto roll = lp_headpose_degrees(motion.roll);
  if (!pitch) return std::unexpected(pitch.error());
  if (!yaw) return std::unexpected(yaw.error());
  if (!roll) return std::unexpected(roll.error());
  return HeadAngles{*pitch, *yaw, *roll};
}

std::expected<LpArray, std::string> lp_expression_driving_keypoints(const LpMotion& motion, const LpArray& offsets,
                                                                    const std::array<float, 9>& rotation) {
  if (auto checked = lp_check_motion_keypoints(motion); !checked) return std::unexpected(checked.error());
  if (offsets.values.size() != kLpKeypointValues) {
    return std::unexpected(lp_shape_error("keypoint offsets", offsets.values.size(), kLpKeypointValues));
  }
  std::vector<float> points(kLpKeypointValues);
  for (size_t i = 0; i < kLpKeypointValues; ++i) points[i] = motion.exp[i] + motion.kp[i] + offsets.values[i];
  const std::array<float, 3> shift{lp_value_or_zero(motion.t, 0), lp_value_or_zero(motion.t, 1),
                                   lp_value_or_zero(motion.t, 2)};
  return lp_rotate_scale_shift(points, rotation, motion.scale.front(), shift);
}

std::expected<LpArray, std::string> lp_replace_driving_keypoints(const LpMotion& base, const LpMotion& donor,
                                                                 float expression_weight) {
  if (auto checked = lp_check_motion_keypoints(base); !checked) return std::unexpected(checked.error());
  if (auto checked = lp_check_motion_keypoints(donor); !checked) return std::unexpected(checked.error());
  if (donor.t.size() < 2) return std::unexpected(lp_shape_error("t", donor.t.size(), 3));
  const auto angles = lp_motion_angles(donor);
  if (!angles) return std::unexpected(angles.error());
  const auto r = lp_rotation_matrix(angles->pitch, angles->yaw, angles->roll);
  LpArray rotated = lp_rotate_scale_shift(base.kp, r, 1.0f, {0, 0, 0});
  const float scale = base.scale.front();
  const std::array<float, 3> shift{donor.t[0], donor.t[1], 0.0f};
  for (size_t i = 0; i < kLpKeypointValues; ++i) {
    const float mixed = base.exp[i] + (donor.exp[i] - base.exp[i]) * expression_weight;
    rotated.values[i] = (rotated.values[i] + mixed) * scale + shift[i % 3];
  }
  return rotated;
}

}  // namespace engine
