// The mouth sliders (size, width, up-down, sideways, tilt) as one field around the mouth, located by the
// face-mesh points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// None when the sliders are quiet or fewer than 478 mesh points are given. Nothing moves above the point
// below the nose or below the chin limit.
std::optional<DisplacementField> face_mouth_field(std::span<const WarpPoint> mesh, const FaceClassMap* classes,
                                                  const FaceShapeValues& values, uint32_t width, uint32_t height);

}  // namespace engine
