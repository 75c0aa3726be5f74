// Moving a face record between the pixels of a photo and those of a scaled copy or a cut-out region.
#pragma once

#include "face/detection/detected_face.h"

namespace engine {

// Box x and width and every landmark x (five points, and the 106 when present) times scale_x; y values
// and the height times scale_y. Score, pose and parsing unchanged.
DetectedFace scale_face_detection(const DetectedFace& face, float scale_x, float scale_y);

// x subtracted from the box x and every landmark x, y from the y values; sizes, score and pose unchanged.
DetectedFace shift_face_detection(const DetectedFace& face, float x, float y);

}  // namespace engine
