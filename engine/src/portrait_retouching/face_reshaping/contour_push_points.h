// The face-outline sliders (slimming, cheekbones, jawline, width, short face, chin length, pointed chin)
// as one list of push points, and its field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/face_frame.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// The push points of the outline sliders, generator by generator; the traced contour, when there is one,
// lets slimming push harder where the landmarks lie inside the real face edge.
std::vector<PushPt> face_contour_push_points(const FaceFrame& frame, std::span<const WarpPoint> landmarks,
                                             const std::vector<WarpPoint>* contour, const FaceShapeValues& values);

// Whether the feature mask protects the push-point field: slimming, width, cheekbone or jawline set.
bool push_points_protect_features(const FaceShapeValues& values);

// The points' field; none for an empty list.
std::optional<DisplacementField> face_push_point_field(uint32_t width, uint32_t height, std::span<const PushPt> points,
                                                       const ClassMask* features, const FaceShapeValues& values);

}  // namespace engine
