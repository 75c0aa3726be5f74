// Band stretch: horizontal stripes of the face moved along the face's own vertical axis, with Hermite
// transitions above and below and a fade toward the sides of the face.
#pragma once

#include <cstddef>
#include <span>

#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// The Hermite curve from (y0, a0) to (y1, a1) with slope 1 at both ends; t is clamped to the span, and a
// span under 0.001 is a plain shift a0 + (y − y0).
float cubic_hermite(float y, float y0, float a0, float y1, float a1);

// The band's mapping of an aligned coordinate: identity outside y_f … y_b, a shift by delta on
// y_u … y_l, Hermite blends between. Invalid bands and |delta| ≤ 0.0001 map to themselves.
float band_map(const Band& band, float y);

// One region row of aligned shifts rotated back to image axes, before the side fade.
void band_stretch_row_kernel(std::size_t row, std::span<const Band> bands, const BandStretchParams& params,
                             std::span<float> dxRow, std::span<float> dyRow);

// The side fade: 0 at the region's edge columns, 1 between face_left and face_right.
void band_edge_fade(DisplacementField& field, const BandStretchParams& params);

// The bands' field over the region of the parameters (x0 = roi_left, y0 = roi_top).
DisplacementField band_stretch_field(std::span<const Band> bands, const BandStretchParams& params);

}  // namespace engine
