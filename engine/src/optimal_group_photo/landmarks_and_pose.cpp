#include "optimal_group_photo/landmarks_and_pose.h"

#include "optimal_group_photo/face_pose_geom.h"
#include "optimal_group_photo/landmark_enrichment.h"

namespace engine {

void add_landmarks_and_pose(const SquareInputModel* landmark_model, const FaceRoiCrop* crop, DetectedFace& face) {
  if (landmark_model && crop) landmarks_106_for_face(*landmark_model, *crop, face);
  write_head_pose(face);
}

}  // namespace engine
