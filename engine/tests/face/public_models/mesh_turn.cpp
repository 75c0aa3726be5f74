/*
 * Aligns the face, runs the loaded mesh model on the aligned image and takes the angle between the
 * image plane and the summed vectors joining mirrored points. Each step needs the one before it,
 * and the first without a result ends the measurement with no value.
 */
#include "face/public_models/mesh_turn.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "face/alignment/affine_transform.h"
#include "face/eyes/eye_segmentation.h"
#include "face/recognition/arcface_template.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {
namespace {

// Mesh points mirrored about the face's midline: outer eye corners, cheek edges, mouth corners, temples.
constexpr std::pair<size_t, size_t> kMirroredPoints[] = {{33, 263}, {234, 454}, {61, 291}, {127, 356}};

}  // namespace

std::optional<float> mesh_turn_degrees(const Rgb8Image& photo, const DetectedFace& face) {
  const auto model = get_loaded_model_as<ModelKind::face_mesh>(std::string(kFaceMeshModelId));
  if (!model || !model->slot) return std::nullopt;
  const auto aligned = align_face_five_points(photo, face, arcface_template_for(kFaceMeshSide), kFaceMeshSide);
  if (!aligned) return std::nullopt;
  const auto mesh = eye_segmentation_for_face(*model->slot, aligned->image);
  if (!mesh) return std::nullopt;
  float across = 0;
  float deep = 0;
  // Adding the vectors before taking the angle gives wide pairs more weight, so depth noise in a
  // narrow pair counts for less.
  for (const auto& [a, b] : kMirroredPoints) {
    across += (*mesh)[b].x - (*mesh)[a].x;
    deep += (*mesh)[b].z - (*mesh)[a].z;
  }
  // Sums of 200 across and -200 deep give 45 degrees, the same as 200 and 200, because fabs drops
  // the direction.
  return std::fabs(std::atan2(deep, across)) * 180.0f / std::numbers::pi_v<float>;
}

}  // namespace engine::testing
