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

}  // namespace engine
