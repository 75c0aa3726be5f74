// A drawn-by-formula face of 106 landmark points in the landmark_106 order, for the fusion tests.
#pragma once

#include <vector>

#include "face/detection/detected_face.h"

namespace engine::testing {

// An upright face centred on (cx, cy): the contour a half ellipse of half-width 0.5·size, eyes, brows, nose
// and mouth inside it, then turned by `angle` radians about the centre.
std::vector<FacePoint> synthetic_face_landmarks(float cx, float cy, float size, float angle = 0.0f);

}  // namespace engine::testing
