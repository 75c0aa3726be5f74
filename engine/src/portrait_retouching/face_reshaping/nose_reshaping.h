// The nose sliders (size, height, sideways, bridge, wings, tip) as one field around the nose, located by
// the face-mesh points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "face/eyes/eye_segmentation.h"
#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// None when the sliders are quiet or fewer than 478 mesh points are given. The field spares the eyes, the
// lips (classes 11 … 13 when present) and fades out downward toward landmark 71.
std::optional<DisplacementField> face_nose_field(std::span<const WarpPoint> mesh, const FaceClassMap* classes,
                                                 std::span<const WarpPoint> landmarks, const FaceShapeValues& values,
                                                 uint32_t width, uint32_t height);

}  // namespace engine
