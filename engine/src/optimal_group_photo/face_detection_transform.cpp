/*
 * Works on a copy of the face record: the box is changed directly, and map_face_landmarks applies
 * the same mapping to the landmarks in place.
 */
#include "optimal_group_photo/face_detection_transform.h"

namespace engine {
namespace {

// Applies `map` to every landmark point of the face.
template <class MapPoint>
void map_face_landmarks(DetectedFace& face, MapPoint&& map) {
  // A face without landmarks has just its box changed.
  if (!face.landmarks) return;
  FaceLandmark& l = *face.landmarks;
  for (FacePoint* p : {&l.left_eye, &l.right_eye, &l.nose, &l.left_mouth, &l.right_mouth}) map(*p);
  if (l.points) {
    for (FacePoint& p : *l.points) map(p);
  }
}

}  // namespace

DetectedFace scale_face_detection(const DetectedFace& face, float scale_x, float scale_y) {
  DetectedFace out = face;
  out.box = {face.box.x * scale_x, face.box.y * scale_y, face.box.width * scale_x, face.box.height * scale_y};
  map_face_landmarks(out, [&](FacePoint& p) { p = {p.x * scale_x, p.y * scale_y}; });
  return out;
}

// Results are not clamped: a point at x 90 shifted by 100 becomes -10, left of the region.
DetectedFace shift_face_detection(const DetectedFace& face, float x, float y) {
  DetectedFace out = face;
  out.box.x -= x;
  out.box.y -= y;
  map_face_landmarks(out, [&](FacePoint& p) { p = {p.x - x, p.y - y}; });
  return out;
}

}  // namespace engine
