/*
 * Fits an ellipse to the contour and brow landmarks and fills a field that scales the image about
 * its centre. The fit enlarges the ellipse until the landmarks sit in the zone of full weight, so
 * they scale together while the fade falls outside them. The field covers just the clipped
 * bounding box of the ellipse plus a margin, and its rows are computed independently.
 */
#include "portrait_retouching/face_reshaping/face_ellipse_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {
namespace {

// The contour and both brows: the points the ellipse must hold.
template <class Fn>
void for_each_ellipse_landmark(std::span<const WarpPoint> landmarks, Fn&& fn) {
  for (std::size_t k = 0; k <= 32; ++k) fn(landmarks[k]);
  for (std::size_t k = 43; k <= 51; ++k) fn(landmarks[k]);
  for (std::size_t k = 97; k <= 105; ++k) fn(landmarks[k]);
}

// Saturates before clamping, so a huge float cannot overflow the integer. The extent must be at
// least 1, which face_ellipse_field checks first.
int32_t ellipse_bound(float value, int32_t extent) { return std::min(std::max(saturating_i32(value), 0), extent - 1); }

// Exact scaling inside ρ 0.88, a smootherstep fade to nothing at ρ 1.1.
float ellipse_weight(float rho) {
  // The fade has already reached 0 at 1.1, so this exit only saves the polynomial.
  if (rho > 1.2f) return 0.0f;
  // For ρ = 0.99, t is 0.5 and the weight 1 − (0.1875 − 0.9375 + 1.25) = 0.5.
  const float t = std::clamp((rho - 0.88f) / 0.22000003f, 0.0f, 1.0f);
  return 1.0f - (6.0f * t * t * t * t * t - 15.0f * t * t * t * t + 10.0f * t * t * t);
}

void ellipse_scale_row_kernel(std::size_t row, const DisplacementField& region, const FaceEllipse& e, float gain,
                              float* dxRow, float* dyRow) {
  const auto y = static_cast<float>(region.y0 + static_cast<int32_t>(row));
  for (std::size_t i = 0; i < region.width; ++i) {
    const auto x = static_cast<float>(region.x0 + static_cast<int32_t>(i));
    const float w = ellipse_weight(e.rho(x, y));
    // Skipped pixels keep the zero that zero_field gave them.
    if (w < 0.0001f) continue;
    // The displacement is the offset from the centre times scale − 1, so a positive gain points
    // outward and the centre itself stays put.
    dxRow[i] = (x - e.cx) * w * gain;
    dyRow[i] = (y - e.cy) * w * gain;
  }
}

}  // namespace

float FaceEllipse::rho(float x, float y) const {
  // The floor on the radii keeps a default, all-zero ellipse from dividing by zero.
  const float a = (x - cx) / std::max(rx, 0.001f);
  const float b = (y - cy) / std::max(ry, 0.001f);
  return std::sqrt(a * a + b * b);
}

FaceEllipse fit_face_ellipse(std::span<const WarpPoint> landmarks, const FaceEllipseShape& shape) {
  float minX = std::numeric_limits<float>::max();
  float maxX = std::numeric_limits<float>::lowest();
  for_each_ellipse_landmark(landmarks, [&](WarpPoint p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  });
  const float eyeY = (landmarks[35].y + landmarks[93].y) / 2.0f;
  // At least 10 pixels, even when the chin point is level with the eyes or above them.
  const float d = std::max(landmarks[0].y - eyeY, 10.0f);
  // The landmarks do not reach the hairline, so the top is set 0.42 d above the eyes and raised
  // further by any higher brow point.
  float top = std::min(eyeY - 0.42f * d, eyeY);
  for (std::size_t k = 43; k <= 51; ++k) top = std::min(top, landmarks[k].y);
  for (std::size_t k = 97; k <= 105; ++k) top = std::min(top, landmarks[k].y);
  float chin = std::numeric_limits<float>::lowest();
  for (std::size_t k = 0; k <= 32; ++k) chin = std::max(chin, landmarks[k].y);
  const bool head = shape.size_mode >= 1.9f;
  const float k1 = head ? 1.26f : 1.0f;
  const float k2 = head ? 1.12f : 1.05f;
  FaceEllipse e;
  e.cx = (minX + maxX) / 2.0f;
  e.cy = (top + chin) / 2.0f + shape.centre_shift * d;
  e.rx = std::max((maxX - minX) / 2.0f, 10.0f) * 1.21f * shape.size_mode * k1;
  const float ry0 = std::max((chin - top) / 2.0f, 0.46f * d) * 1.21f * shape.size_mode * k2;
  // Keeps the ellipse at least 6 % taller than wide, whatever the landmarks measure.
  e.ry = std::max(1.06f * e.rx, ry0);
  float widest = 0.0f;
  for_each_ellipse_landmark(landmarks, [&](WarpPoint p) { widest = std::max(widest, e.rho(p.x, p.y)); });
  if (widest > 0.0001f) {
    // ρ falls in proportion as the radii grow: a farthest landmark at 0.84 gives grow = 1.2 and
    // ends at 0.7, below the 0.88 where the fade starts. The ellipse is never shrunk.
    const float grow = std::max(widest / 0.7f, 1.0f);
    e.rx *= grow;
    e.ry *= grow;
  }
  return e;
}

std::optional<DisplacementField> face_ellipse_field(int32_t width, int32_t height, std::span<const WarpPoint> landmarks,
                                                    float slider, const FaceEllipseShape& shape) {
  if (std::abs(slider) < 0.0001f || width <= 0 || height <= 0) return std::nullopt;
  const FaceEllipse e = fit_face_ellipse(landmarks, shape);
  // An eighth of the larger radius carries the box to ρ 1.125 or more on both axes, past the end
  // of the fade at 1.1, so the field has no step at its unclipped edges.
  const float margin = std::max(e.rx, e.ry) * 0.125f;
  const int32_t x0 = ellipse_bound(std::floor(e.cx - e.rx - margin), width);
  const int32_t x1 = ellipse_bound(std::ceil(e.cx + e.rx + margin), width);
  const int32_t y0 = ellipse_bound(std::floor(e.cy - e.ry - margin), height);
  const int32_t y1 = ellipse_bound(std::ceil(e.cy + e.ry + margin), height);
  if (x1 < x0 || y1 < y0) return std::nullopt;
  const float s = 1.0f / std::clamp(1.0f - shape.strength * std::clamp(slider, -1.0f, 1.0f), 0.925f, 1.075f);
  DisplacementField field =
      zero_field({x0, y0, static_cast<std::size_t>(x1 - x0 + 1), static_cast<std::size_t>(y1 - y0 + 1)});
  // Rows write to disjoint slices of dx and dy, so they need no locking.
  grid_for_each_row(field.height, [&](std::size_t j) {
    ellipse_scale_row_kernel(j, field, e, s - 1.0f, field.dx.data() + j * field.width, field.dy.data() + j * field.width);
  });
  return field;
}

}  // namespace engine
