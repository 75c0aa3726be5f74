/*
 * Builds one displacement field around the nose from face-mesh points, slider values, optional
 * class masks and face landmarks. face_nose_field derives a NoseFrame, then a pixel region, and
 * weights each pixel three ways: one weight for the whole nose and two Gaussian maps for the wings
 * and tip. nose_sum combines the slider movements under those weights, and an edge fade weakens
 * them toward the region's border. The filled field is then held back over the eyes, the lips and
 * the rows toward landmark 71, so these steps must follow the main loop.
 */
#include "portrait_retouching/face_reshaping/nose_reshaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/eye_protection.h"
#include "portrait_retouching/face_reshaping/face_geometry.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {
namespace {

constexpr std::array<std::size_t, 16> kNosePoints{1, 2, 4, 5, 6, 19, 49, 94, 102, 129, 168, 197, 248, 278, 331, 358};

// Holds two axis pairs: e and n follow the line from root to tip, e2 and m2 the line from root to
// the point below the nose. They part when the tip lies off that second line, so each term has to
// stay with its own pair. The default lengths equal the floors in nose_frame.
struct NoseFrame {
  WarpPoint root;  // M168, between the eyes
  WarpPoint tip;   // M4
  WarpPoint e;     // toward the tip
  WarpPoint n;
  WarpPoint e2;    // toward the point below the nose
  WarpPoint m2;
  float d1 = 4.0f;
  float d2 = 4.0f;
  float width = 4.0f;  // Wn
  float half = 1.0f;   // hw
  WarpPoint wings;     // Ca
};

float nose_side_extent(const NoseFrame& f, std::span<const WarpPoint> mesh, std::initializer_list<std::size_t> side) {
  float widest = 0.0f;
  // The farthest point on one side of the root counts, whichever of the three it is. The two sides
  // are measured apart and added, so extents of 22 and 16 px give a width of 38 and a half of 19.
  for (std::size_t k : side) widest = std::max(widest, std::abs(dot(mesh[k] - f.root, f.n)));
  return widest;
}

NoseFrame nose_frame(std::span<const WarpPoint> mesh) {
  NoseFrame f;
  f.root = mesh[168];
  f.tip = mesh[4];
  // The floors keep the divisions defined when points coincide; under 4 px the axis is shorter
  // than unit length.
  f.d1 = std::max(length(f.tip - f.root), 4.0f);
  f.e = (f.tip - f.root) / f.d1;
  f.n = {f.e.y, -f.e.x};
  f.d2 = std::max(length(mesh[2] - f.root), 4.0f);
  f.e2 = (mesh[2] - f.root) / f.d2;
  f.m2 = {f.e2.y, -f.e2.x};
  f.width = std::max(nose_side_extent(f, mesh, {358, 331, 278}) + nose_side_extent(f, mesh, {129, 102, 49}), 4.0f);
  f.half = std::max(0.5f * f.width, 1.0f);
  // Averages only the distance along e2 of the six wing points, so the wing centre stays on the
  // nose's line even when one wing sticks out further.
  float along = 0.0f;
  for (std::size_t k : {49, 102, 129, 278, 331, 358}) along += dot(mesh[k] - f.root, f.e2);
  f.wings = f.root + f.e2 * (along / 6.0f);
  return f;
}

FieldRegion nose_region(const NoseFrame& f, std::span<const WarpPoint> mesh, uint32_t width, uint32_t height) {
  WarpBounds box;
  for (std::size_t k : kNosePoints) box.fold(mesh[k]);
  // The sides and top get the width margin, the bottom one based on nose length: a width of 40
  // gives 12 + 8 = 20 px, and a d2 of 80 also gives 12 + 8 at the bottom.
  const auto mx = static_cast<int32_t>(std::ceil(0.3f * f.width));
  const auto my = static_cast<int32_t>(std::ceil(0.15f * f.d2));
  const int32_t x0 = std::max(saturating_i32(box.minX) - (mx + 8), 0);
  const int32_t y0 = std::max(saturating_i32(box.minY) - (mx + 8), 0);
  const int32_t x1 = std::min(saturating_i32(box.maxX) + mx + 8, static_cast<int32_t>(width) - 1);
  const int32_t y1 = std::min(saturating_i32(box.maxY) + my + 8, static_cast<int32_t>(height) - 1);
  // The inclusive far corner needs the + 1, and the clamp turns a region outside the image into an
  // empty one.
  return {x0, y0, static_cast<std::size_t>(std::max(x1 - x0 + 1, 0)), static_cast<std::size_t>(std::max(y1 - y0 + 1, 0))};
}

// The nose class (10), widened and softened over the region; absent without it.
std::optional<FloatGrid> nose_class_weight(const FaceClassMap* classes, const FieldRegion& r, uint32_t width, uint32_t height) {
  const ClassMask* nose = image_sized_class(classes, 10, width, height);
  if (!nose || r.height == 0 || r.width == 0) return std::nullopt;
  FloatGrid crop(r.height, r.width);
  for (std::size_t i = 0; i < r.height; ++i)
    for (std::size_t j = 0; j < r.width; ++j)
      crop.at(i, j) = nose->at(static_cast<std::size_t>(r.y0) + i, static_cast<std::size_t>(r.x0) + j);
  // Widened first, so the softening falls mostly on skin beside the nose.
  return gaussian_blur_field(disk_max_filter(crop, 3), 7);
}

float nose_geometric_weight(const NoseFrame& f, WarpPoint v) {
  // t is 0 at the root and 1 at the point below the nose. The weight is full from 0 to 0.95 and
  // reaches zero at −0.18 above and 1.2 below. Sideways it is full to 0.6 of the width and zero at
  // 0.85, which is 24 and 34 px for a width of 40.
  const float t = dot(v, f.e2) / f.d2;
  const float qHi = std::clamp((t - 0.95f) / 0.25000006f, 0.0f, 1.0f);
  const float qLo = std::clamp((t + 0.18f) / 0.18f, 0.0f, 1.0f);
  const float r = std::clamp((std::abs(dot(v, f.m2)) / f.width - 0.6f) * 4.0f, 0.0f, 1.0f);
  return std::max(0.0f, (1.0f - warp_smoothstep(r)) * (1.0f - warp_smoothstep(qHi)) * warp_smoothstep(qLo));
}

// Amplitudes in pixels, already scaled by face size and slider value.
struct NoseAmplitudes {
  float height, size, lr, bridge, ala, tip;
};

// Takes a distance from one border as a fraction of the region; callers pass 1 − f for the
// opposite border.
float nose_edge_fade(float f) { return warp_smoothstep(std::clamp(f / 0.06f, 0.0f, 1.0f)); }

WarpPoint nose_sum(const NoseFrame& f, const NoseAmplitudes& a, WarpPoint p, float wt, float ga, float gt) {
  const WarpPoint v = p - f.root;
  // The ramps q1 and q2 start at the root, so the height and size sliders leave the area between
  // the eyes in place and reach full effect at 22% and 18% of the length.
  const float tq = std::clamp(dot(v, f.e2) / f.d2, -0.1f, 1.2f);
  const float q1 = std::clamp(tq / 0.22f, 0.0f, 1.0f);
  const float q2 = std::clamp(tq / 0.18f, 0.0f, 1.0f);
  const float c = dot(v, f.m2);
  const float ce = dot(v, f.n);
  // Confines the bridge slider to the middle: full within 0.2 of the width from the line, none
  // beyond 0.35.
  const float la = std::clamp((std::abs(c) / f.width - 0.2f) / 0.15f, 0.0f, 1.0f);
  const float ux = std::clamp((p.x - f.tip.x) / f.width, -0.7f, 0.7f);
  const float uy = std::clamp((p.y - f.tip.y) / f.width, -0.7f, 0.7f);
  // Terms multiplied by ce or c grow with distance from the midline, so they widen or narrow
  // without shifting it. With a width of 40 and size at 1 the amplitude is 3.36 px, reached 20 px
  // out and halved at 10 px. The lr term moves the whole nose evenly, and the tip term spreads out
  // from the tip, with its offset capped at 0.7 of the width.
  return f.e2 * (a.height * warp_smoothstep(q1) * wt) + f.n * (a.size * warp_smoothstep(q2) * wt * (ce / f.half)) +
         f.m2 * (a.lr * wt) + f.m2 * (a.bridge * (1.0f - warp_smoothstep(la)) * wt * (c / f.half)) +
         f.m2 * (a.ala * ga * (c / f.half)) + WarpPoint{ux, uy} * (a.tip * gt);
}

// 1 − the widened, softened lip classes over the region, when any shows near it.
void apply_lip_keep(std::vector<float>& keep, const FaceClassMap* classes, const FieldRegion& r, uint32_t width, uint32_t height) {
  const auto lips = image_sized_classes(classes, {11, 12, 13}, width, height);
  if (lips.empty()) return;
  // Looks 5 px past the region, clipped to the image, so lips just outside still spread their
  // protection into it.
  const int32_t ys = std::max(r.y0 - 5, 0);
  const int32_t ye = std::min(r.y0 + static_cast<int32_t>(r.height) + 5, static_cast<int32_t>(height));
  const int32_t xs = std::max(r.x0 - 5, 0);
  const int32_t xe = std::min(r.x0 + static_cast<int32_t>(r.width) + 5, static_cast<int32_t>(width));
  FloatGrid window(static_cast<std::size_t>(std::max(ye - ys, 0)), static_cast<std::size_t>(std::max(xe - xs, 0)));
  bool any = false;
  for (std::size_t i = 0; i < window.rows; ++i)
    for (std::size_t j = 0; j < window.cols; ++j) {
      // A hard yes or no at 0.5, so faint mask values neither widen nor soften into protection.
      const bool set = std::any_of(lips.begin(), lips.end(), [&](const ClassMask* g) {
        return g->at(static_cast<std::size_t>(ys) + i, static_cast<std::size_t>(xs) + j) > 0.5f;
      });
      window.at(i, j) = set ? 1.0f : 0.0f;
      any = any || set;
    }
  // With no lip pixel in the window the keep values stay as they are and the filters are skipped.
  if (!any) return;
  const FloatGrid soft = gaussian_blur_field(disk_max_filter(window, 8), 21);
  // Shifts region indices into the window: by 5 normally, but by 3 when the region starts at row 3
  // and the window at 0.
  for (std::size_t i = 0; i < r.height; ++i)
    for (std::size_t j = 0; j < r.width; ++j)
      keep[i * r.width + j] *= 1.0f - soft.at(static_cast<std::size_t>(r.y0 - ys) + i, static_cast<std::size_t>(r.x0 - xs) + j);
}

// Rows fade out from a quarter of the way between landmarks 80 and 71 down to 71.
void apply_lower_fade(std::vector<float>& keep, std::span<const WarpPoint> lm, const FieldRegion& r) {
  // Reads landmarks 71 and 80, so lm must hold at least 81 points.
  if (!(lm[71].y > lm[80].y) || r.height == 0) return;
  // With landmark 80 at row 200 and 71 at 240, the fade starts at 210, halves the field at 225 and
  // leaves nothing from 240 down.
  const float top = lm[80].y + 0.25f * (lm[71].y - lm[80].y);
  const float span = std::max(lm[71].y - top, 1e-5f);
  for (std::size_t i = 0; i < r.height; ++i) {
    const float s = warp_smoothstep(std::clamp(
        (static_cast<float>(r.y0 + static_cast<int32_t>(i)) + 0.5f - top) / span, 0.0f, 1.0f));
    if (s > 1e-6f)
      for (std::size_t j = 0; j < r.width; ++j) keep[i * r.width + j] *= 1.0f - s;
  }
}

}  // namespace

std::optional<DisplacementField> face_nose_field(std::span<const WarpPoint> mesh, const FaceClassMap* classes,
                                                 std::span<const WarpPoint> landmarks, const FaceShapeValues& values,
                                                 uint32_t width, uint32_t height) {
  if (face_sliders_inactive(values, kNoseSizeAdjust, kNoseTipAdjust) || mesh.size() < kFaceMeshPointCount) return std::nullopt;
  const NoseFrame f = nose_frame(mesh);
  const FieldRegion r = nose_region(f, mesh, width, height);
  // Both maps are built over the region with its offset, so they share the field's (i, j) indices.
  const FloatGrid ga = rotated_gaussian_map(r.height, r.width, r.x0, r.y0, f.wings, 0.55f * f.width, 0.3f * f.d2, f.n, f.e);
  const FloatGrid gt = rotated_gaussian_map(r.height, r.width, r.x0, r.y0, f.tip, 0.22f * f.width, 0.12f * f.d1, f.n, f.e);
  const auto noseClass = nose_class_weight(classes, r, width, height);
  // The height amplitude is negative along e2, so a positive value points back toward the root.
  const NoseAmplitudes a{-0.056f * f.d2 * values[kNoseHeightAdjust], 0.084f * f.width * values[kNoseSizeAdjust],
                         0.088f * f.width * values[kNoseLrAdjust],   0.065f * f.width * values[kNoseBridgeAdjust],
                         0.11f * f.width * values[kNoseAlaAdjust],   0.26f * f.width * values[kNoseTipAdjust]};
  DisplacementField field = zero_field(r);
  for (std::size_t i = 0; i < r.height; ++i)
    for (std::size_t j = 0; j < r.width; ++j) {
      const WarpPoint p{static_cast<float>(r.x0 + static_cast<int32_t>(j)) + 0.5f,
                        static_cast<float>(r.y0 + static_cast<int32_t>(i)) + 0.5f};
      // The larger of the mask and the geometric shape, so the sliders still work without a nose
      // mask.
      const float wt = std::max(noseClass ? noseClass->at(i, j) : 0.0f, nose_geometric_weight(f, p - f.root));
      // All three must be negligible to skip a pixel, since the wing and tip terms don't depend on
      // wt.
      if (wt < 1e-4f && ga.at(i, j) < 1e-4f && gt.at(i, j) < 1e-4f) continue;
      const WarpPoint v = nose_sum(f, a, p, wt, ga.at(i, j), gt.at(i, j));
      const float fx = (p.x - static_cast<float>(r.x0)) / static_cast<float>(r.width);
      const float fy = (p.y - static_cast<float>(r.y0)) / static_cast<float>(r.height);
      const float fade = nose_edge_fade(fx) * nose_edge_fade(1.0f - fx) * nose_edge_fade(fy) * nose_edge_fade(1.0f - fy);
      // Negated, as in the mouth field: it stores the opposite of the wanted movement.
      field.dx[i * r.width + j] = -fade * v.x;
      field.dy[i * r.width + j] = -fade * v.y;
    }
  protect_eyes_in_field(field, static_cast<int32_t>(width), static_cast<int32_t>(height), classes, landmarks);
  // Starts at 1 and is only multiplied, so the lip and lower fades combine before one scaling of
  // the field.
  std::vector<float> keep(r.width * r.height, 1.0f);
  apply_lip_keep(keep, classes, r, width, height);
  apply_lower_fade(keep, landmarks, r);
  scale_field_by_mask(field, keep);
  return field;
}

}  // namespace engine
