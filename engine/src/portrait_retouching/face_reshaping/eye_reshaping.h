// The eye sliders (size, distance, tilt, position of each eye) as one field over both eyes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// exp(−½ (a² + b²)) at each pixel centre of the region, a and b the offsets from the centre over
// max(sx, 1) and max(sy, 1).
FloatGrid gaussian_weight_map(std::size_t rows, std::size_t cols, int32_t x0, int32_t y0, WarpPoint centre, float sx,
                              float sy);

// The "Left" values act on the eye of landmarks 33 … 42, the "Right" values on that of 87 … 96. None when
// every eye slider is quiet.
std::optional<DisplacementField> face_eye_field(std::span<const WarpPoint> landmarks, const FaceClassMap* classes,
                                                const FaceShapeValues& values, uint32_t width, uint32_t height);

}  // namespace engine
