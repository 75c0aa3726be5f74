// The face-length sliders (philtrum, middle face, lower face, chin tuck) as bands stretched along the
// face's own vertical axis, and their field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

struct FaceBandPlan {
  std::vector<Band> bands;  // accepted, in order; each measured on the landmarks the earlier ones moved
  BandStretchParams params;
};

// None when no slider counts, the face is under a pixel tall, no band is accepted or the region is empty.
std::optional<FaceBandPlan> plan_face_bands(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                            const FaceShapeValues& values);

// The plan's field, GPU first with a logged CPU fall-back, weakened over the eyes.
std::optional<DisplacementField> face_band_field(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                                 const FaceClassMap* classes, const FaceShapeValues& values);

}  // namespace engine
