/*
 * Finds the irises with the face mesh and paints shaded discs over them in a copy of the photo.
 * The eyes' centres and radii from the mesh set the place and size of the pupil and highlight
 * discs, and the drawing is clipped to the image. All coordinates are photo pixels, as the mesh is
 * requested with an identity transform.
 */
#include "face/public_models/painted_pupils.h"

#include <algorithm>
#include <cmath>

#include "face/mesh/face_mesh_for_face.h"

namespace engine::testing {
namespace {

constexpr Homography kPhotoFrame{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Mesh points of the image-left and the image-right eye: corners, iris centre, the four iris edge points.
struct MeshEyeIndices {
  // edge_first starts a run of four consecutive indices, 469 to 472 and 474 to 477, so the mesh
  // must hold the iris points too.
  size_t corner_a, corner_b, iris, edge_first;
};
constexpr MeshEyeIndices kEyeIndices[] = {{33, 133, 468, 469}, {362, 263, 473, 474}};

float gap(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A flash lights the dilated pupil of a dim room: about half the iris, brightest in its middle.
constexpr float kPupilShare = 0.55f;
constexpr std::array<float, 3> kRetinaRed{210, 40, 35};
constexpr float kCatchLightShare = 0.22f;

void paint_disc(Rgb8Image& photo, FacePoint centre, float radius, const std::array<float, 3>& colour, float falloff) {
  // Negative values are raised to zero before the cast, since converting a negative float to an
  // unsigned integer is undefined.
  const auto first = [](float v) { return static_cast<uint32_t>(std::max(0.0f, std::floor(v))); };
  const uint32_t x1 = std::min(photo.width, first(centre.x + radius) + 1);
  const uint32_t y1 = std::min(photo.height, first(centre.y + radius) + 1);
  for (uint32_t y = first(centre.y - radius); y < y1; ++y) {
    for (uint32_t x = first(centre.x - radius); x < x1; ++x) {
      const float r = gap({static_cast<float>(x), static_cast<float>(y)}, centre) / radius;
      if (r > 1) continue;
      uint8_t* p = photo.pixels.data() + (size_t{y} * photo.width + x) * 3;
      // The shade falls with the square of the distance: at a falloff of 0.35, a red of 210 in the
      // middle drops to about 136.5 at the rim.
      const float shade = 1 - falloff * r * r;
      for (size_t c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::lround(std::min(255.0f, colour[c] * shade)));
    }
  }
}

}  // namespace

std::optional<std::array<MeshEye, 2>> mesh_eyes(const Rgb8Image& photo, const DetectedFace& face) {
  const auto mesh = face_mesh_for_face(photo, face, kPhotoFrame);
  if (!mesh) return std::nullopt;
  std::array<MeshEye, 2> eyes;
  for (size_t e = 0; e < eyes.size(); ++e) {
    const MeshEyeIndices& i = kEyeIndices[e];
    float radius = 0;
    // The mean of the four distances from centre to edge evens out an iris that is not quite
    // round.
    for (size_t k = 0; k < 4; ++k) radius += gap((*mesh)[i.edge_first + k], (*mesh)[i.iris]) / 4;
    eyes[e] = {(*mesh)[i.iris], radius, gap((*mesh)[i.corner_a], (*mesh)[i.corner_b])};
  }
  return eyes;
}

Rgb8Image with_flash_pupils(const Rgb8Image& photo, const std::vector<MeshEye>& eyes, Pupils pupils) {
  Rgb8Image out = photo;
  for (const MeshEye& eye : eyes) {
    paint_disc(out, eye.iris, kPupilShare * eye.iris_radius, kRetinaRed, 0.35f);
    if (pupils != Pupils::red_with_catch_light) continue;
    const float offset = 0.3f * eye.iris_radius;
    // Painted after the red disc so that it lies on top, up and to the left. An iris radius of 10
    // gives a pupil disc of 5.5 and a highlight of 2.2, moved by 3 pixels each way; the minimum
    // radius of 1 keeps a highlight on tiny eyes.
    paint_disc(out, {eye.iris.x - offset, eye.iris.y - offset}, std::max(1.0f, kCatchLightShare * eye.iris_radius),
               {255, 255, 250}, 0.1f);
  }
  return out;
}

}  // namespace engine::testing
