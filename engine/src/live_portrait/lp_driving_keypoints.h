// The driving keypoints that re-animate a face: for an expression edit, the face's own keypoints with slider
// offsets under new angles; for a smart replace, the base face's canonical keypoints and scale under the
// donor's rotation, translation and weighted expression.
#pragma once

#include <array>
#include <expected>
#include <string>

#include "live_portrait/expression_offsets.h"
#include "live_portrait/lp_runners.h"

namespace engine {

// Pitch, yaw and roll of a motion in degrees; a shape failure when a bins array is empty.
std::expected<HeadAngles, std::string> lp_motion_angles(const LpMotion& motion);

// s · (exp + kp + offsets) · R + (t0, t1, t2), a missing t value counting as 0.
std::expected<LpArray, std::string> lp_expression_driving_keypoints(const LpMotion& motion, const LpArray& offsets,
                                                                    const std::array<float, 9>& rotation);

// (base kp · R_donor + base exp + (donor exp − base exp) · weight) · base scale + (donor t0, donor t1, 0).
std::expected<LpArray, std::string> lp_replace_driving_keypoints(const LpMotion& base, const LpMotion& donor,
                                                                 float expression_weight);

}  // namespace engine
