#include "optimal_group_photo/face_pose_geom.h"

#include <algorithm>
#include <cmath>

#include "face/landmark/landmark_106.h"

namespace engine {
namespace {

// Everything here is single precision, so that a severity lands exactly on 1 at its thresholds.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kMinEyeGap = 6.0f;
constexpr float kYawUnit = 0.15f;
// The share of the nose's offset from the eyes' midpoint along the eye line that the side-face rule reads. Our
// detector's nose follows a head's turn far aside: its offset is about tan(turn) eye distances, as measured on the
// face mesh of real faces (portraits turned 10-15 degrees 0.17-0.26, the cameraman at 27-29 degrees 0.50-0.79). The
// rule's unit of 0.15 then falls on an offset of 0.43, a turn of about 23 degrees: a face a photographer calls
// frontal stays unmarked and a face turned clearly aside is marked. The window reads the stored points alike.
constexpr float kNoseTurnShare = 0.35f;
constexpr float kRollUnitDegrees = 11.0f;
constexpr float kMouthFollowsEyesDegrees = 14.0f;
constexpr float kPitchNeutral = 0.49f;
constexpr float kPitchUpEdge = 0.32f;
constexpr float kPitchDownEdge = 0.66f;
constexpr float kPitchUnit = kPitchDownEdge - kPitchNeutral;
constexpr float kLevelEyesDegrees = 6.0f;

constexpr size_t kMouthCornerA = 52;
constexpr size_t kMouthCornerB = 61;
constexpr size_t kNoseTip = 86;

FacePoint minus(FacePoint a, FacePoint b) { return {a.x - b.x, a.y - b.y}; }
FacePoint midpoint(FacePoint a, FacePoint b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }
float dot(FacePoint a, FacePoint b) { return a.x * b.x + a.y * b.y; }
float length(FacePoint a) { return std::sqrt(dot(a, a)); }
float line_degrees(FacePoint d) { return std::fabs(std::atan2(d.y, d.x)) * kRadiansToDegrees; }

// Where `p` projects on the line from `from` along `d`: 0 at `from`, 1 at `from + d`.
float position_along(FacePoint p, FacePoint from, FacePoint d) { return dot(minus(p, from), d) / dot(d, d); }

// The points pitch is measured on: eyes ordered left to right, with their mouth corners, and the nose.
struct PitchPoints {
  FacePoint eye_left;
  FacePoint eye_right;
  FacePoint mouth_left;
  FacePoint mouth_right;
  FacePoint nose;
};

PitchPoints pitch_points(const FaceLandmark& landmark) {
  if (!landmark.points || landmark.points->size() != kLandmark106Points) {
    return {landmark.left_eye, landmark.right_eye, landmark.left_mouth, landmark.right_mouth, landmark.nose};
  }
  const std::vector<FacePoint>& dense = *landmark.points;
  const FacePoint a = eye_contour_centroid(dense, kEyeContourA);
  const FacePoint b = eye_contour_centroid(dense, kEyeContourB);
  if (b.x >= a.x) return {a, b, dense[kMouthCornerA], dense[kMouthCornerB], dense[kNoseTip]};
  return {b, a, dense[kMouthCornerB], dense[kMouthCornerA], dense[kNoseTip]};
}

float yaw_severity(float t, float dev, float nearer, float farther) {
  if (dev >= kYawUnit) return dev / kYawUnit;
  if (dev >= 0.11f && farther >= 1.0f && nearer / farther < 0.6f) return (t < 0.39f || t > 0.61f) ? 1.0f : 0.9f;
  return 0.0f;
}

float roll_severity(const FaceLandmark& landmark, FacePoint eye_line, float dev) {
  const float degrees = line_degrees(eye_line);
  if (degrees < kRollUnitDegrees || dev >= kYawUnit) return 0.0f;
  const FacePoint mouth_line = minus(landmark.right_mouth, landmark.left_mouth);
  if (length(mouth_line) >= kMinEyeGap &&
      std::fabs(line_degrees(mouth_line) - degrees) > kMouthFollowsEyesDegrees) {
    return 0.0f;
  }
  return degrees / kRollUnitDegrees;
}

// The nose moved along the eye line `d` towards the eyes' midpoint, keeping kNoseTurnShare of its offset there
// (`t` is where it projects on the line); its offset across the line stays.
FacePoint turn_judged_nose(FacePoint nose, FacePoint d, float t) {
  const float removed = (1.0f - kNoseTurnShare) * (t - 0.5f);
  return {nose.x - removed * d.x, nose.y - removed * d.y};
}

// Yaw and roll from the five detector points, both set or both empty.
void yaw_and_roll(const FaceLandmark& landmark, HeadPose& pose) {
  const FacePoint d = minus(landmark.right_eye, landmark.left_eye);
  if (length(d) < kMinEyeGap) return;
  const float seen = position_along(landmark.nose, landmark.left_eye, d);
  const FacePoint nose = turn_judged_nose(landmark.nose, d, seen);
  const float t = 0.5f + kNoseTurnShare * (seen - 0.5f);
  const float dev = std::fabs(t - 0.5f);
  const float a = length(minus(landmark.right_eye, nose));
  const float b = length(minus(nose, landmark.left_eye));
  pose.yaw = yaw_severity(t, dev, std::min(a, b), std::max(a, b));
  pose.roll = roll_severity(landmark, d, dev);
}

// A tilt severity of at least 1, else 0.
float at_least_one(float severity) { return severity < 1.0f ? 0.0f : severity; }

std::optional<float> pitch(const PitchPoints& p) {
  const FacePoint eyes = midpoint(p.eye_left, p.eye_right);
  const FacePoint v = minus(midpoint(p.mouth_left, p.mouth_right), eyes);
  if (dot(v, v) < 64.0f) return std::nullopt;
  const float tp = position_along(p.nose, eyes, v);
  if (tp >= 0.4f && tp <= 0.58f) return std::nullopt;
  const FacePoint de = minus(p.eye_right, p.eye_left);
  bool level = true;
  if (length(de) >= kMinEyeGap) {
    // A turned face moves the nose sideways and spoils its height.
    if (std::fabs(position_along(p.nose, p.eye_left, de) - 0.5f) >= 0.1f) return std::nullopt;
    level = line_degrees(de) < kLevelEyesDegrees;
  }
  const float up = at_least_one(level && tp <= kPitchUpEdge ? (kPitchNeutral - tp) / kPitchUnit : 0.0f);
  const float down = at_least_one(level && tp >= kPitchDownEdge ? (tp - kPitchNeutral) / kPitchUnit : 0.0f);
  if (up >= 1.0f && up >= down) return up;
  if (down >= 1.0f) return -down;
  return std::nullopt;
}

}  // namespace

FacePoint eye_contour_centroid(std::span<const FacePoint> points, const std::array<size_t, 10>& indices) {
  FacePoint sum{0.0f, 0.0f};
  for (const size_t index : indices) {
    sum.x += points[index].x;
    sum.y += points[index].y;
  }
  return {sum.x / 10.0f, sum.y / 10.0f};
}

HeadPose estimate_head_pose(const FaceLandmark& landmark) {
  HeadPose pose;
  yaw_and_roll(landmark, pose);
  pose.pitch = pitch(pitch_points(landmark));
  return pose;
}

void write_head_pose(DetectedFace& face) {
  if (!face.landmarks) return;
  const HeadPose pose = estimate_head_pose(*face.landmarks);
  face.pitch_deg = pose.pitch;
  face.yaw_deg = pose.yaw;
  face.roll_deg = pose.roll;
}

}  // namespace engine
