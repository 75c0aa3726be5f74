// The push-point field of a point list over the rectangle its discs cover, on the GPU when a context is
// there and on the CPU otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// None for an empty list or a rectangle that lies wholly outside the image. With a features mask of image
// size the features are dilated and softened and the field is frozen over them. GPU failures fall back to
// the CPU without a word.
std::optional<DisplacementField> gpu_face_warp_fields(int32_t width, int32_t height, std::span<const PushPt> points,
                                                      const ClassMask* features);

}  // namespace engine
