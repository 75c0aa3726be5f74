// The 17 body keypoints of the person in a photo, in COCO order (odd indices the person's left side).
#pragma once

#include <array>
#include <cstddef>

#include "face/detection/detected_face.h"

namespace engine {

inline constexpr std::size_t kBodyKeypointCount = 17;
// A keypoint counts only with a score strictly above this.
inline constexpr float kBodyKeypointMinScore = 0.3f;

struct BodyPose {
  // In pixels of the photo given to the detection; not clamped, may lie outside it.
  std::array<FacePoint, kBodyKeypointCount> keypoints{};
  // The mean of the keypoint's x and y curve maxima.
  std::array<float, kBodyKeypointCount> scores{};
  bool operator==(const BodyPose&) const = default;
};

// Whether keypoint i exists and its score is above the minimum.
inline bool keypoint_usable(const BodyPose& pose, std::size_t i) {
  return i < kBodyKeypointCount && pose.scores[i] > kBodyKeypointMinScore;
}

}  // namespace engine
