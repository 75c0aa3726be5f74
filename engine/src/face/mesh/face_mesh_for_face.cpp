/*
 * Finds the mesh points of one face on an aligned crop and takes each through two transforms, crop
 * to photo and photo to the caller's frame. A step that fails ends the work with nullopt, so the
 * caller gets the whole set or nothing.
 */
#include "face/mesh/face_mesh_for_face.h"

#include <cmath>

#include "face/eyes/eye_segmentation.h"
#include "face/recognition/arcface_template.h"
#include "models/registry/loaded_models.h"

namespace engine {
namespace {

constexpr float kVanishingW = 1e-8f;

FacePoint apply_affine(const AffineMatrix& m, FacePoint p) {
  return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

}  // namespace

FacePoint apply_homography(const Homography& h, FacePoint p) {
  const float x = h[0] * p.x + h[1] * p.y + h[2];
  const float y = h[3] * p.x + h[4] * p.y + h[5];
  const float w = h[6] * p.x + h[7] * p.y + h[8];
  // For the point (4, 6), an identity matrix with h[8] = 2 gives w = 2 and the result (2, 3); with
  // h[8] = 0 the point comes back undivided as (4, 6).
  if (std::fabs(w) > kVanishingW) return {x / w, y / w};
  return {x, y};
}

std::optional<std::vector<FacePoint>> face_mesh_for_face(const Rgb8Image& image, const DetectedFace& face,
                                                         const Homography& h) {
  const auto model = get_loaded_model_as<ModelKind::face_mesh>(kFaceMeshModelId);
  if (!model) return std::nullopt;
  // Built once, on the first call that finds the model, and shared by later calls.
  static const FivePointTemplate mesh_template = arcface_template_for(kFaceMeshSide);
  const auto aligned = align_face_five_points(image, face, mesh_template, kFaceMeshSide);
  if (!aligned) return std::nullopt;
  const AffineMatrix inverse = inverse_or_identity(aligned->matrix);
  if (!model->slot) return std::nullopt;
  const auto mesh = eye_segmentation_for_face(*model->slot, aligned->image);
  if (!mesh) return std::nullopt;
  std::vector<FacePoint> points;
  points.reserve(mesh->size());
  // The inverse alignment must come first, because `h` expects photo pixels, not crop pixels.
  for (const FaceMeshPoint& p : *mesh) points.push_back(apply_homography(h, apply_affine(inverse, {p.x, p.y})));
  return points;
}

}  // namespace engine
