// The soft blend mask of a face replacement in the 512 face space: the face region feathered inside the
// border fade template, or a ready external mask, both through the same final smoothstep.
#pragma once

#include <optional>
#include <span>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// The final shaping: clamp to 0..1, smoothstep, and the grey RGB copy.
FusionMask512 shape_fusion_mask(std::span<const float> mask);

// From the landmarks of the face being replaced; with `external_mask` (at least 262,144 values) the first
// 262,144 values clamped to 0..1 are shaped instead.
FusionMask512 build_fusion_mask_512(Landmarks106 landmarks, std::optional<std::span<const float>> external_mask);
// The same mask written into `out`, whose planes' memory is reused: a caller building masks one after another
// (a face at a time) spares the page faults of fresh planes.
void build_fusion_mask_512_into(FusionMask512& out, Landmarks106 landmarks,
                                std::optional<std::span<const float>> external_mask);

}  // namespace engine
