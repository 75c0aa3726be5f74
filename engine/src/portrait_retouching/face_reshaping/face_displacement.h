// All face-shape sliders of one face as one displacement field: the outline push points, the length
// bands, the head and small-face ellipses, and the brow, eye, nose and mouth fields, summed in that order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// None without exactly 106 landmarks, with every slider quiet, or when no component moves anything. The
// mesh points (478 needed) locate the nose and mouth; the class map (classes 1 … 6 at image size) gives
// the contour, the feature protection and the brows. Each component sees the inputs as given.
std::optional<DisplacementField> compute_face_displacement(uint32_t width, uint32_t height,
                                                           std::span<const WarpPoint> landmarks,
                                                           std::span<const WarpPoint> mesh, const FaceShapeValues& values,
                                                           const FaceClassMap* classes);

}  // namespace engine
