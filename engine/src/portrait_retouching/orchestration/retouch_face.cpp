/*
 * Converts between the detector's face record and the pipeline's, carrying the box and, when
 * present, the five points, whose array order must be the same in both directions.
 */
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

RetouchFace retouch_face_from_detection(const DetectedFace& face) {
  RetouchFace result;
  result.box = face.box;
  if (face.landmarks) {
    const FaceLandmark& points = *face.landmarks;
    result.keypoints = std::array<FacePoint, 5>{points.left_eye, points.right_eye, points.nose, points.left_mouth,
                                                points.right_mouth};
  }
  return result;
}

DetectedFace detection_from_retouch_face(const RetouchFace& face) {
  DetectedFace detection;
  detection.box = face.box;
  if (face.keypoints) {
    const auto& k = *face.keypoints;
    // The detector's last landmark member comes back empty, since the pipeline's face keeps only
    // the five points.
    detection.landmarks = FaceLandmark{k[0], k[1], k[2], k[3], k[4], std::nullopt};
  }
  return detection;
}

}  // namespace engine
