// The liquify push-point field on the CPU: the per-pixel rule that the GPU gather computes as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// One region row: every point whose disc holds the pixel subtracts dir × strength × (1 − (d / r)²)².
void push_point_row_kernel(std::size_t row, const FieldRegion& region, std::span<const PushPt> points,
                           std::span<float> dxRow, std::span<float> dyRow);

// dx and dy times (1 − mask) element by element; a mask of ones freezes the field.
void scale_field_by_inverse_mask(DisplacementField& field, std::span<const float> mask);

// The points' field over the region, weakened by the protect mask (region-shaped) when there is one.
DisplacementField push_point_field(std::span<const PushPt> points, const FieldRegion& region, const FloatGrid* protect);

}  // namespace engine
