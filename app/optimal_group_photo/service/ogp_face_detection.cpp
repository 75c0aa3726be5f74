/*
 * Converts a stored face to the engine's record, narrowing its doubles to float. The five points
 * are checked as a whole before any is read, because the point helper dereferences the optional
 * coordinates unchecked.
 */
#include "optimal_group_photo/service/ogp_face_detection.h"

#include <algorithm>

#include "optimal_group_photo/service/ogp_edit_state_error.h"

namespace {

// Coordinates lie in x, y pairs, so point 4 reads values 8 and 9. Both must be present.
bridge::Point2F ogpDetectionPoint(const FaceLandmarks& landmarks, std::size_t index) {
  return {static_cast<float>(*landmarks.values[index * 2]), static_cast<float>(*landmarks.values[index * 2 + 1])};
}

// Keeps an unknown angle unknown; a 0 would instead state a measured angle of zero.
std::optional<float> ogpOptionalFloat(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

}  // namespace

bridge::FaceDetection ogpFaceToDetection(const OgpFaceModel& face) {
  const FaceLandmarks& stored = face.landmarks;
  if (std::ranges::any_of(stored.values, [](const std::optional<double>& v) { return !v.has_value(); })) {
    throw OgpEditStateError("人脸数据缺失");
  }
  // The last field, for the dense points, stays empty unless the face has them stored.
  bridge::FaceLandmark landmark{ogpDetectionPoint(stored, 0), ogpDetectionPoint(stored, 1),
                                ogpDetectionPoint(stored, 2), ogpDetectionPoint(stored, 3),
                                ogpDetectionPoint(stored, 4), std::nullopt};
  if (face.landmarks106) {
    std::vector<bridge::Point2F> points;
    points.reserve(face.landmarks106->size());
    for (const QPointF& p : *face.landmarks106) points.push_back({static_cast<float>(p.x()), static_cast<float>(p.y())});
    landmark.points = std::move(points);
  }
  bridge::FaceDetection detection;
  detection.box = {static_cast<float>(face.x), static_cast<float>(face.y), static_cast<float>(face.width),
                   static_cast<float>(face.height)};
  // A face without a confidence gets full score rather than 0.
  detection.score = static_cast<float>(face.confidence.value_or(1.0));
  detection.landmarks = std::move(landmark);
  detection.pitch_deg = ogpOptionalFloat(face.headPitchDeg);
  detection.yaw_deg = ogpOptionalFloat(face.headYawDeg);
  detection.roll_deg = ogpOptionalFloat(face.headRollDeg);
  return detection;
}
