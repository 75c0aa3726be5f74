// Head pose of a face from its landmark points, as three severities rather than angles: 1.0 marks the edge
// of a visible defect (yaw: 0.35 of the nose's offset along the eye line, in eye distances, / 0.15, so 1 at a
// turn of about 23 degrees; roll: eye-line tilt in degrees / 11;
// pitch: signed nose offset from its neutral height between eyes and mouth / 0.17, positive for up).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "face/detection/detected_face.h"

namespace engine {

// The two ten-point eye contours of the 106-point order.
inline constexpr std::array<size_t, 10> kEyeContourA{33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
inline constexpr std::array<size_t, 10> kEyeContourB{87, 88, 89, 90, 91, 92, 93, 94, 95, 96};

struct HeadPose {
  std::optional<float> pitch;
  std::optional<float> yaw;
  std::optional<float> roll;
  bool operator==(const HeadPose&) const = default;
};

// The mean of the ten indexed points; every index must lie inside `points`.
FacePoint eye_contour_centroid(std::span<const FacePoint> points, const std::array<size_t, 10>& indices);

// Yaw and roll from the five detector points (empty when the eyes are less than 6 pixels apart); pitch from
// the eye contours, mouth corners and nose tip of the 106 points when exactly 106 are present, else from the
// five points, and empty unless the head is clearly tilted up or down.
HeadPose estimate_head_pose(const FaceLandmark& landmark);

// Writes the pose into the face's three pose fields, all together; a face without landmarks is left as it is.
void write_head_pose(DetectedFace& face);

}  // namespace engine
