// How far a real face is turned aside, measured on the face mesh's three-dimensional points: the angle about
// the vertical axis of the line joining pairs of points that lie at the same depth on a face seen straight on
// (outer eye corners, cheek edges, mouth corners, temples), in the frame of the face aligned for the mesh.
#pragma once

#include <optional>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// The turn in degrees, 0 for a face seen straight on, positive whichever way it turns; none when the loaded
// face mesh cannot run on the face.
std::optional<float> mesh_turn_degrees(const Rgb8Image& photo, const DetectedFace& face);

}  // namespace engine::testing
