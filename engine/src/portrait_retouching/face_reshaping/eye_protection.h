// Weakening a face field over the eyes, so reshaping never distorts them.
#pragma once

#include <cstdint>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// Scales the field down inside the widened, softened eye classes 4 and 5 (when of image size) and inside
// two Gaussian blobs fitted to the eye landmarks 33 … 42 and 87 … 96; a blob's centre keeps nothing.
void protect_eyes_in_field(DisplacementField& field, int32_t width, int32_t height, const FaceClassMap* classes,
                           std::span<const WarpPoint> landmarks);

}  // namespace engine
