/*
 * Turns the brow sliders into a single displacement field covering both brows. The parsing masks
 * give each brow its axis, its soft weights and its arch profile; the eye centres give the scale
 * and the sideways direction. The slider values then become a translation, a rotation and an arch
 * amount per brow, and brow_displacement sums both brows' terms pixel by pixel. Both shapes use
 * the same clipped region, so their grids line up cell for cell with the field.
 */
#include "portrait_retouching/face_reshaping/brow_reshaping.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/eye_centres.h"
#include "portrait_retouching/face_reshaping/face_geometry.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Right and bottom are inclusive, hence the + 1 in cols and rows: left 10 and right 19 make 10
// columns.
struct BrowRegion {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t pad = 0;
  std::size_t cols() const { return static_cast<std::size_t>(right - left + 1); }
  std::size_t rows() const { return static_cast<std::size_t>(bottom - top + 1); }
};

// One brow's soft region, rotation weight, span and arch over the brow region.
struct BrowShape {
  MaskAxis frame;
  FloatGrid soft;
  FloatGrid rotation;
  AxisSpan span;
  std::array<float, kArchBins> profile{};
  WarpPoint translation;
  float theta = 0.0f;
  float shape = 0.0f;
};

// The box of both brows, widened by the brow landmarks and then by the pads; none when degenerate.
std::optional<BrowRegion> brow_region(const ClassMask& a, const ClassMask& b, std::span<const WarpPoint> lm, float ed,
                                      uint32_t width, uint32_t height) {
  const std::optional<PixelBox> brows = box_above({&a, &b}, 0.03f);
  // A box only one pixel wide or high is rejected too, because the comparisons are strict.
  if (!brows || !(brows->x0 < brows->x1 && brows->y0 < brows->y1)) return std::nullopt;
  int32_t minC = static_cast<int32_t>(brows->x0);
  int32_t minR = static_cast<int32_t>(brows->y0);
  int32_t maxC = static_cast<int32_t>(brows->x1);
  int32_t maxR = static_cast<int32_t>(brows->y1);
  // Landmark margin in pixels, growing with the eye distance: ed = 120 gives 18, and the result
  // stays within 10 to 28.
  const auto e = static_cast<int32_t>(std::ceil(std::clamp(0.15f * ed, 10.0f, 28.0f)));
  const auto extend = [&](std::size_t k) {
    const auto fx = static_cast<int32_t>(std::floor(lm[k].x));
    const auto fy = static_cast<int32_t>(std::floor(lm[k].y));
    minC = std::min(minC, fx - e);
    minR = std::min(minR, fy - e);
    maxC = std::max(maxC, fx + e);
    maxR = std::max(maxR, fy + e);
  };
  for (std::size_t k = 43; k <= 51; ++k) extend(k);
  // The highest index read is 105, so the caller must supply at least 106 landmarks.
  for (std::size_t k = 97; k <= 105; ++k) extend(k);
  const int32_t lastC = static_cast<int32_t>(width) - 1;
  const int32_t lastR = static_cast<int32_t>(height) - 1;
  minC = std::min(std::max(minC, 0), lastC);
  maxC = std::min(std::max(maxC, 0), lastC);
  minR = std::min(std::max(minR, 0), lastR);
  maxR = std::min(std::max(maxR, 0), lastR);
  // After clamping, a box lying wholly outside the image collapses onto a border and is dropped
  // here.
  if (maxC <= minC || maxR <= minR) return std::nullopt;
  BrowRegion region;
  // For ed = 120 the pad is 10 + 6 = 16. Only the horizontal margins include it, since brow_shape
  // hands the same pad to row_max_filter. Near the image border the margins shrink.
  region.pad = std::clamp(static_cast<int32_t>(std::ceil(0.08f * ed)) + 6, 10, 28);
  region.left = std::max(minC - region.pad - 28, 0);
  region.top = std::max(minR - 31, 0);
  region.right = std::min(maxC + 28 + region.pad, lastC);
  region.bottom = std::min(maxR + 31, lastR);
  return region;
}

// The region is in image coordinates, so the mask must have the image's size; face_brow_field
// ensures this through image_sized_class.
FloatGrid brow_crop(const ClassMask& mask, const BrowRegion& region) {
  FloatGrid crop(region.rows(), region.cols());
  for (std::size_t i = 0; i < crop.rows; ++i)
    for (std::size_t j = 0; j < crop.cols; ++j)
      crop.at(i, j) = mask.at(static_cast<std::size_t>(region.top) + i, static_cast<std::size_t>(region.left) + j);
  return crop;
}

BrowShape brow_shape(const ClassMask& mask, const MaskAxis& frame, WarpPoint eye, const BrowRegion& region) {
  const FloatGrid crop = brow_crop(mask, region);
  BrowShape brow;
  brow.frame = frame;
  // Two weights come from the same crop: soft, with the larger filter sizes, drives translation
  // and arch, while rotation has a tighter one of its own.
  brow.soft = gaussian_blur_field(disk_max_filter(row_max_filter(crop, region.pad), 5), 41);
  brow.rotation = gaussian_blur_field(disk_max_filter(crop, 8), 21);
  brow.span = mask_extent_along_axis(crop, region.left, region.top, frame.centre, frame.axis, frame.spread);
  // The axis may come with either normal, so it is flipped to point from the eye to the brow. This
  // must precede the arch profile, which is measured along that normal, and it gives the position
  // and shape sliders the same meaning for both brows.
  if (dot(frame.centre - eye, brow.frame.normal) < 0.0f) brow.frame.normal = brow.frame.normal * -1.0f;
  brow.profile = mask_arch_profile(crop, region.left, region.top, brow.span.start, frame.axis, brow.frame.normal,
                                   brow.span.length);
  return brow;
}

float brow_profile_at(const BrowShape& brow, WarpPoint p) {
  const float t = std::clamp(dot(p - brow.span.start, brow.frame.axis) / brow.span.length, 0.0f, 1.0f);
  const float q = 63.0f * t;
  // Capping k at 62 keeps k + 1 within the profile when t is 1. Halfway along the brow q is 31.5,
  // which averages bins 31 and 32.
  const auto k = std::min(static_cast<std::size_t>(std::floor(q)), std::size_t{62});
  const float f = q - static_cast<float>(k);
  return (1.0f - f) * brow.profile[k] + f * brow.profile[k + 1];
}

// The brow's share of the displacement at p: arch, translation and rotation.
WarpPoint brow_term(const BrowShape& brow, float sigma, float kappa, WarpPoint p, float amp) {
  // Smoothstep from 0 at sigma 0.15 to 1 at 0.6; sigma 0.375 gives 0.5. The arch is thus confined
  // to the core of the soft region, while the translation follows sigma itself.
  const float r = std::clamp((sigma - 0.15f) / 0.45f, 0.0f, 1.0f);
  const float archWeight = r * r * (3.0f - 2.0f * r);
  return brow.frame.normal * (amp * brow.shape * archWeight * brow_profile_at(brow, p)) + brow.translation * sigma +
         rotation_offset(p - brow.frame.centre, brow.theta) * kappa;
}

DisplacementField brow_displacement(const BrowShape& a, const BrowShape& b, const BrowRegion& region, float amp) {
  DisplacementField field = zero_field({region.left, region.top, region.cols(), region.rows()});
  const auto capped = [](float v) { return std::isnan(v) ? 1.0f : std::min(v, 1.0f); };
  for (std::size_t i = 0; i < field.height; ++i)
    for (std::size_t j = 0; j < field.width; ++j) {
      const float sa = capped(a.soft.at(i, j));
      const float sb = capped(b.soft.at(i, j));
      // Pixels with next to no weight from either brow keep the zero that the field started with.
      if (sa < 1e-5f && sb < 1e-5f) continue;
      // The half pixel puts p at the pixel's centre.
      const WarpPoint p{static_cast<float>(region.left + static_cast<int32_t>(j)) + 0.5f,
                        static_cast<float>(region.top + static_cast<int32_t>(i)) + 0.5f};
      const WarpPoint v = brow_term(a, sa, std::min(a.rotation.at(i, j), 1.0f), p, amp) +
                          brow_term(b, sb, std::min(b.rotation.at(i, j), 1.0f), p, amp);
      // The sum is stored negated, so a wanted move away from the eye appears in the field as a
      // vector toward it.
      field.dx[i * field.width + j] = -v.x;
      field.dy[i * field.width + j] = -v.y;
    }
  return field;
}

void log_brow_shape(const DisplacementField& field, const BrowShape& a, const BrowShape& b, float amp) {
  // Both limits start at 0, so the logged range includes 0 even when the values all have one sign.
  float lowest = 0.0f;
  float highest = 0.0f;
  for (float dy : field.dy) {
    lowest = std::min(lowest, dy);
    highest = std::max(highest, dy);
  }
  log_warn(kRetouchLogModule, "[brow_shape_dbg] dy=[{:.2f},{:.2f}] lb={:.1f} rb={:.1f} lny_up={:.3f} rny_up={:.3f} scale={:.1f} roi={}x{}",
           lowest, highest, a.span.length, b.span.length, a.frame.normal.y, b.frame.normal.y, amp, field.width,
           field.height);
}

}  // namespace

std::optional<DisplacementField> face_brow_field(std::span<const WarpPoint> landmarks, const FaceClassMap* classes,
                                                 const FaceShapeValues& values, uint32_t width, uint32_t height) {
  if (face_sliders_inactive(values, kBrowDistanceLeft, kBrowPositionRight)) return std::nullopt;
  log_warn(kRetouchLogModule, "[brow_shape_dbg] entry: bs_l={:.3f} bs_r={:.3f} parsing_masks={}", values[kBrowShapeLeft],
           values[kBrowShapeRight], classes != nullptr);
  if (!classes) return std::nullopt;
  const auto classA = classes->find(3);
  const auto classB = classes->find(2);
  log_warn(kRetouchLogModule, "[brow_shape_dbg] LEFT_EYEBROW={} RIGHT_EYEBROW={}", classB != classes->end(),
           classA != classes->end());
  if (classA == classes->end() || classB == classes->end()) return std::nullopt;
  const auto frameA = mask_principal_axis(classA->second);
  if (!frameA) return std::nullopt;
  log_warn(kRetouchLogModule, "[brow_shape_dbg] left_geom ok, lm_count={}", landmarks.size());
  const auto frameB = mask_principal_axis(classB->second);
  if (!frameB) return std::nullopt;
  const EyeCentres eyes = face_eye_centres(classes, landmarks, width, height);
  // The floor of 4 pixels prevents a division by zero when the eye centres coincide; for eyes
  // closer than that, u is shorter than a unit vector.
  const float ed = std::max(length(eyes.second - eyes.first), 4.0f);
  const WarpPoint u = (eyes.second - eyes.first) / ed;
  const ClassMask* maskA = image_sized_class(classes, 3, width, height);
  const ClassMask* maskB = image_sized_class(classes, 2, width, height);
  if (width == 0 || height == 0 || !maskA || !maskB) return std::nullopt;
  const auto region = brow_region(*maskA, *maskB, landmarks, ed, width, height);
  if (!region) return std::nullopt;
  BrowShape a = brow_shape(*maskA, *frameA, eyes.first, *region);
  BrowShape b = brow_shape(*maskB, *frameB, eyes.second, *region);
  // Arch height in pixels for a shape value and profile of 1: ed = 120 gives 0.048 × 120 = 5.76.
  const float amp = 0.6f * 0.08f * ed;
  a.theta = 0.16f * values[kBrowTiltLeft];
  // The opposite sign makes equal tilt values turn the two brows in mirrored directions.
  b.theta = -0.16f * values[kBrowTiltRight];
  a.shape = values[kBrowShapeLeft];
  b.shape = values[kBrowShapeRight];
  // u points from the first eye to the second, so subtracting it here and adding it for b moves
  // the brows apart for positive distances. With ed = 120 and a value of 0.5, each wanted move is
  // 3.6 pixels.
  a.translation = a.frame.normal * (0.04f * ed * values[kBrowPositionLeft]) - u * (0.06f * ed * values[kBrowDistanceLeft]);
  b.translation = b.frame.normal * (0.04f * ed * values[kBrowPositionRight]) + u * (0.06f * ed * values[kBrowDistanceRight]);
  DisplacementField field = brow_displacement(a, b, *region, amp);
  if (std::abs(values[kBrowShapeLeft]) > 1e-4f || std::abs(values[kBrowShapeRight]) > 1e-4f) log_brow_shape(field, a, b, amp);
  return field;
}

}  // namespace engine
