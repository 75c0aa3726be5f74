// The landmark and pose step of a face's analysis in the import: the 106 points where they can be found,
// then the head pose from whatever points the face has.
#pragma once

#include "face/detection/detected_face.h"
#include "face/detection/face_context_square.h"
#include "models/registry/model_records.h"

namespace engine {

// The 106 points when both the landmark_106 model and the face's square crop are given (either may be
// absent); then, when the face has landmarks, its three pose fields. A face without landmarks keeps them.
void add_landmarks_and_pose(const SquareInputModel* landmark_model, const FaceRoiCrop* crop, DetectedFace& face);

}  // namespace engine
