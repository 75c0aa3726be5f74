// The mask of an eyes-only replacement: both faces' eyes in the replaced face's 512 space, grown and
// feathered in proportion to the eye distance.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// Grow, second grow and feather radii for an eye distance of `eye_distance` pixels.
std::array<int, 3> eye_mask_radii(float eye_distance);

// `mask_*` belong to the face whose space the mask lives in, `other_*` to the donor face (mapped in by
// the eye-line similarity). A mesh is absent when its run failed; both must be present to be used.
MaskPlane512 build_eye_mask_512(Landmarks106 other_landmarks, Landmarks106 mask_landmarks,
                                std::optional<std::span<const FacePoint>> mask_mesh,
                                std::optional<std::span<const FacePoint>> other_mesh);
// The same mask written into `out`, whose memory is reused.
void build_eye_mask_512_into(MaskPlane512& out, Landmarks106 other_landmarks, Landmarks106 mask_landmarks,
                             std::optional<std::span<const FacePoint>> mask_mesh,
                             std::optional<std::span<const FacePoint>> other_mesh);

}  // namespace engine
