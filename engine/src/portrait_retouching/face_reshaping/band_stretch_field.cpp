/*
 * Builds the displacement field that shifts stripes of a face along its tilted vertical axis. Each
 * pixel is projected onto that axis, its coordinate passes through the bands in turn, and the
 * total shift is rotated back into dx and dy. Rows are computed in parallel, and the side fade
 * scales the finished field afterwards.
 */
#include "portrait_retouching/face_reshaping/band_stretch_field.h"

#include <algorithm>
#include <cmath>

#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"

namespace engine {
namespace {

// The strict order keeps the length of each blend positive; a NaN edge fails the test as well.
bool band_is_valid(const Band& b) { return b.y_f < b.y_u && b.y_u < b.y_l && b.y_l < b.y_b; }

float band_side_factor(float x, const BandStretchParams& p) {
  // With roi_left_f 100 and span_left 40, column 110 gets (110 − 100) / 40 = 0.25 of the shift.
  if (x <= p.face_left) return std::clamp((x - p.roi_left_f) / p.span_left, 0.0f, 1.0f);
  if (x >= p.face_right) return std::clamp((p.roi_right_f - x) / p.span_right, 0.0f, 1.0f);
  return 1.0f;
}

}  // namespace

float cubic_hermite(float y, float y0, float a0, float y1, float a1) {
  const float span = y1 - y0;
  if (std::abs(span) < 0.001f) return a0 + (y - y0);
  const float t = std::clamp((y - y0) / span, 0.0f, 1.0f);
  const float t2 = t * t;
  const float t3 = t2 * t;
  // The slope terms are multiplied by span because t runs from 0 to 1; that gives slope 1 in y,
  // matching the unshifted and shifted stretches at the joins.
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * a0 + (t3 - 2.0f * t2 + t) * span + (3.0f * t2 - 2.0f * t3) * a1 +
         (t3 - t2) * span;
}

float band_map(const Band& b, float y) {
  if (std::abs(b.delta) <= 0.0001f || !band_is_valid(b)) return y;
  if (y <= b.y_f) return y;
  // With y_f 0, y_u 10 and delta 2, y = 5 maps to 6: halfway through the blend, half the shift
  // applies.
  if (y < b.y_u) return cubic_hermite(y, b.y_f, b.y_f, b.y_u, b.y_u + b.delta);
  if (y <= b.y_l) return y + b.delta;
  if (y < b.y_b) return cubic_hermite(y, b.y_l, b.y_l + b.delta, b.y_b, b.y_b);
  return y;
}

void band_stretch_row_kernel(std::size_t row, std::span<const Band> bands, const BandStretchParams& p,
                             std::span<float> dxRow, std::span<float> dyRow) {
  const auto y = static_cast<float>(p.roi_top + static_cast<int32_t>(row));
  for (std::size_t i = 0; i < dxRow.size(); ++i) {
    const auto x = static_cast<float>(p.roi_left + static_cast<int32_t>(i));
    const float u = -p.sin_t * (x - p.pivot_x) + p.cos_t * (y - p.pivot_y);
    float mapped = u;
    // The bands are chained: a later band compares its edges with the coordinate already moved by
    // the earlier ones, so their order can matter.
    for (const Band& band : bands) mapped = band_map(band, mapped);
    const float total = mapped - u;
    if (std::abs(total) < 0.001f) {
      dxRow[i] = 0.0f;
      dyRow[i] = 0.0f;
      continue;
    }
    dxRow[i] = -p.sin_t * total;
    dyRow[i] = p.cos_t * total;
  }
}

void band_edge_fade(DisplacementField& field, const BandStretchParams& p) {
  grid_for_each_row(field.height, [&](std::size_t j) {
    for (std::size_t i = 0; i < field.width; ++i) {
      const float factor = band_side_factor(static_cast<float>(p.roi_left + static_cast<int32_t>(i)), p);
      field.dx[j * field.width + i] *= factor;
      field.dy[j * field.width + i] *= factor;
    }
  });
}

DisplacementField band_stretch_field(std::span<const Band> bands, const BandStretchParams& p) {
  DisplacementField field = zero_field({p.roi_left, p.roi_top, p.roi_w, p.roi_h});
  grid_for_each_row(field.height, [&](std::size_t j) {
    // Each row writes only its own slice of dx and dy, so the rows need no lock.
    band_stretch_row_kernel(j, bands, p, std::span(field.dx).subspan(j * field.width, field.width),
                            std::span(field.dy).subspan(j * field.width, field.width));
  });
  band_edge_fade(field, p);
  return field;
}

}  // namespace engine
