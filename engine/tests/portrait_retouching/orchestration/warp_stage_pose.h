// The Warp stage tests' standing person: a face in the upper part of a 400 × 700 image, the body below.
#pragma once

#include "portrait_retouching/body_reshaping/body_pose.h"

namespace engine::testing {

inline BodyPose warp_stage_pose() {
  BodyPose pose;
  const FacePoint points[kBodyKeypointCount] = {{200, 170}, {185, 150}, {215, 150}, {170, 160}, {230, 160}, {130, 330},
                                                {270, 330}, {110, 450}, {290, 450}, {100, 560}, {300, 560}, {160, 520},
                                                {240, 520}, {160, 610}, {240, 610}, {160, 690}, {240, 690}};
  for (std::size_t i = 0; i < kBodyKeypointCount; ++i) {
    pose.keypoints[i] = points[i];
    pose.scores[i] = 0.9f;
  }
  return pose;
}

}  // namespace engine::testing
