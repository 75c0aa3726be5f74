/*
 * Turns push points into a displacement field over a region by summing, for each pixel, the pushes
 * whose radius reaches it. Rows are computed independently, each writing its own slice, and an
 * optional protection mask then weakens the finished field.
 */
#include "portrait_retouching/face_reshaping/push_point_field.h"

#include <algorithm>
#include <cmath>

#include "image/grid_parallel.h"

namespace engine {

void push_point_row_kernel(std::size_t row, const FieldRegion& region, std::span<const PushPt> points,
                           std::span<float> dxRow, std::span<float> dyRow) {
  const auto y = static_cast<float>(region.y0 + static_cast<int32_t>(row));
  for (std::size_t i = 0; i < dxRow.size(); ++i) {
    const auto x = static_cast<float>(region.x0 + static_cast<int32_t>(i));
    float sumDx = 0.0f;
    float sumDy = 0.0f;
    for (const PushPt& p : points) {
      const float d = std::sqrt((x - p.cx) * (x - p.cx) + (y - p.cy) * (y - p.cy));
      // Also rejects a radius of zero or less before the division.
      if (!(d < p.radius)) continue;
      const float ratio = std::clamp(d / p.radius, 0.0f, 1.0f);
      // Falls smoothly from 1 at the centre to 0 at the radius: halfway out the weight is 0.75² =
      // 0.5625, so strength 8 moves 4.5 px.
      const float t = 1.0f - ratio * ratio;
      const float weight = t * t;
      sumDx -= p.dir_x * p.strength * weight;
      sumDy -= p.dir_y * p.strength * weight;
    }
    dxRow[i] = sumDx;
    dyRow[i] = sumDy;
  }
}

void scale_field_by_inverse_mask(DisplacementField& field, std::span<const float> mask) {
  const std::size_t width = field.width;
  // A mask smaller than the field leaves it unscaled.
  if (width == 0 || mask.size() < width * field.height) return;
  grid_for_each_row(field.height, [&](std::size_t j) {
    for (std::size_t k = j * width; k < (j + 1) * width; ++k) {
      field.dx[k] = field.dx[k] * (1.0f - mask[k]);
      field.dy[k] = (1.0f - mask[k]) * field.dy[k];
    }
  });
}

DisplacementField push_point_field(std::span<const PushPt> points, const FieldRegion& region, const FloatGrid* protect) {
  DisplacementField field = zero_field(region);
  grid_for_each_row(region.height, [&](std::size_t j) {
    push_point_row_kernel(j, region, points, std::span(field.dx).subspan(j * region.width, region.width),
                          std::span(field.dy).subspan(j * region.width, region.width));
  });
  if (protect) scale_field_by_inverse_mask(field, protect->values);
  return field;
}

}  // namespace engine
