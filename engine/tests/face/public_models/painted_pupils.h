// Real eyes as other lights and cameras show them: the pupils lit red by a flash straight on, with or without
// the flash's catch light, and the whole photo under a coloured light. The eyes are placed by the face mesh.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// One eye as the face mesh places it: the iris's centre and radius, the eye's width (corner to corner).
struct MeshEye {
  FacePoint iris;
  float iris_radius = 0;
  float width = 0;
};

// The two eyes of `face` (image left first) from the loaded face mesh; none when the mesh cannot run.
std::optional<std::array<MeshEye, 2>> mesh_eyes(const Rgb8Image& photo, const DetectedFace& face);

enum class Pupils : uint8_t {
  red,                  // a red disc over the pupil, as a flash on the lens's axis lights the retina
  red_with_catch_light  // the same with the flash's white highlight beside it
};

Rgb8Image with_flash_pupils(const Rgb8Image& photo, const std::vector<MeshEye>& eyes, Pupils pupils);

}  // namespace engine::testing
