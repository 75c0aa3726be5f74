// The brow sliders (distance, tilt, shape, position of each brow) as one field over both brows, located
// by the brow parsing classes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// Brow A is class 3 with the "Left" values and the first eye, brow B class 2 with the "Right" values and
// the second eye. None when the sliders are quiet or a brow class is missing, faint or not of image size.
std::optional<DisplacementField> face_brow_field(std::span<const WarpPoint> landmarks, const FaceClassMap* classes,
                                                 const FaceShapeValues& values, uint32_t width, uint32_t height);

}  // namespace engine
