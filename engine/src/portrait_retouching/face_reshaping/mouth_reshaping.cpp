/*
 * Builds one displacement field around the mouth from face-mesh points, slider values and optional
 * lip masks. face_mouth_field first derives a MouthFrame (axes, centre, half sizes and two row
 * limits), then a pixel region that the later steps index row by row. For a pixel, mouth_weight
 * gives how strongly it follows the mouth and mouth_sum adds up the slider movements, while row
 * and side factors weaken the result toward the chin, top and sides. The fade below the nose
 * scales stored values, so it has to run after the field is filled.
 */
#include "portrait_retouching/face_reshaping/mouth_reshaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/face_reshaping/nose_reshaping.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {
namespace {

constexpr std::array<std::size_t, 27> kLipOutline{37,  39,  40,  61, 185, 267, 269, 270, 291, 314, 321, 375, 405, 146,
                                                  91,  181, 84,  78, 95,  88,  178, 87,  14,  317, 318, 324, 308};
constexpr std::array<std::size_t, 17> kMouthInner{0, 13, 14, 17, 78, 80, 81, 82, 87, 88, 178, 191, 308, 312, 311, 310, 415};
constexpr std::array<std::size_t, 40> kMouthBox{0,   13,  14,  17,  37,  39,  40,  61,  78,  80,  81,  82,  84,  87,
                                                88,  91,  95,  146, 178, 181, 185, 191, 267, 269, 270, 291, 308, 310,
                                                311, 312, 314, 317, 318, 321, 324, 375, 402, 405, 409, 415};

// The default lengths equal the floors set in mouth_frame, so dividing by them never meets zero.
// lipLevel and chinLimit are image rows, not distances along e, so the fades built on them stay
// horizontal on a tilted face.
struct MouthFrame {
  WarpPoint e;  // from between the eyes toward the point below the nose
  // e turned by a quarter: for an upright face e is (0, 1) and n is (1, 0), image right.
  WarpPoint n;
  float d = 4.0f;
  WarpPoint centre;    // C
  float halfWidth = 2.0f;   // hwm
  float halfHeight = 2.0f;  // hhm
  float lipLevel = 0.0f;    // ly
  float chinLimit = 0.0f;   // cl
};

// Starts inverted, so the first point folded in sets both ends.
struct MouthExtent {
  float lo = std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::lowest();
};

// The smallest and largest offset of the points from the origin along the direction.
template <std::size_t N>
MouthExtent mouth_extent(std::span<const WarpPoint> mesh, const std::array<std::size_t, N>& points, WarpPoint origin,
                         WarpPoint direction) {
  MouthExtent extent;
  for (std::size_t k : points) {
    extent.lo = std::min(extent.lo, dot(mesh[k] - origin, direction));
    extent.hi = std::max(extent.hi, dot(mesh[k] - origin, direction));
  }
  return extent;
}

MouthFrame mouth_frame(std::span<const WarpPoint> mesh) {
  MouthFrame f;
  // The floor keeps the next division defined when the two points coincide; closer than 4 px, e
  // comes out shorter than unit length.
  f.d = std::max(length(mesh[2] - mesh[168]), 4.0f);
  f.e = (mesh[2] - mesh[168]) / f.d;
  f.n = {f.e.y, -f.e.x};
  const WarpPoint q = (mesh[61] + mesh[291]) / 2.0f;
  // The midpoint of 61 and 291 need not be the middle of the outline, so the centre moves to the
  // middle of the measured span. Offsets from −30 to 34 give a halfWidth of 32 and a shift of 2 px
  // along n.
  const MouthExtent lateral = mouth_extent(mesh, kLipOutline, q, f.n);
  f.halfWidth = std::max(std::max(lateral.hi - lateral.lo, 4.0f) * 0.5f, 2.0f);
  f.centre = q + f.n * ((lateral.hi + lateral.lo) / 2.0f);
  const MouthExtent along = mouth_extent(mesh, kMouthInner, q, f.e);
  f.halfHeight = std::max(std::max(along.hi - along.lo, 2.0f) * 0.5f, 2.0f);
  f.lipLevel = mesh[17].y;
  // At least 14 px below point 17, so the chin fades keep some length when point 152 is NaN or too
  // close.
  f.chinLimit = std::isnan(mesh[152].y) ? mesh[17].y + 14.0f : std::max(mesh[17].y + 14.0f, mesh[152].y);
  return f;
}

FieldRegion mouth_region(const MouthFrame& f, std::span<const WarpPoint> mesh, const std::vector<const ClassMask*>& lips,
                         uint32_t width, uint32_t height) {
  WarpBounds box;
  for (std::size_t k : kMouthBox) box.fold(mesh[k]);
  // Lip pixels can reach past the mesh points, so the box also takes in where each mask exceeds
  // 0.12.
  for (const ClassMask* g : lips)
    if (const std::optional<PixelBox> shown = box_above({g}, 0.12f)) {
      box.fold({static_cast<float>(shown->x0), static_cast<float>(shown->y0)});
      box.fold({static_cast<float>(shown->x1), static_cast<float>(shown->y1)});
    }
  // The margins leave room for the falloff: a halfWidth of 30 gives 12 + 8 = 20 px on each side.
  const int32_t mx = static_cast<int32_t>(std::ceil(0.4f * f.halfWidth)) + 8;
  const int32_t my = static_cast<int32_t>(std::ceil(0.55f * f.halfHeight)) + 12;
  const int32_t x0 = std::max(saturating_i32(box.minX) - mx, 0);
  const int32_t y0 = std::max(saturating_i32(box.minY) - my, 0);
  const int32_t x1 = std::min(saturating_i32(box.maxX) + mx, static_cast<int32_t>(width) - 1);
  const int32_t y1 = std::min(saturating_i32(std::max(box.maxY, f.chinLimit)) + my, static_cast<int32_t>(height) - 1);
  // x1 and y1 are inclusive, hence the + 1. A box wholly off the image gets size 0 rather than a
  // negative number wrapped to a huge unsigned one.
  return {x0, y0, static_cast<std::size_t>(std::max(x1 - x0 + 1, 0)), static_cast<std::size_t>(std::max(y1 - y0 + 1, 0))};
}

std::optional<FloatGrid> mouth_lip_mask(const std::vector<const ClassMask*>& lips, const FieldRegion& r) {
  if (lips.empty() || r.height == 0 || r.width == 0) return std::nullopt;
  FloatGrid crop(r.height, r.width);
  for (std::size_t i = 0; i < r.height; ++i)
    for (std::size_t j = 0; j < r.width; ++j) {
      float v = 0.0f;
      for (const ClassMask* g : lips)
        v = std::max(v, g->at(static_cast<std::size_t>(r.y0) + i, static_cast<std::size_t>(r.x0) + j));
      crop.at(i, j) = v;
    }
  // Widening before softening places the falloff outside the lips, so the lips themselves keep a
  // high weight.
  return gaussian_blur_field(disk_max_filter(crop, 10), 11);
}

float mouth_weight(const MouthFrame& f, WarpPoint p, float lip) {
  // Sideways distance from the centre in units of 1.35 × halfWidth. For a halfWidth of 30 the unit
  // is 40.5 px, so the band is full out to about 31.6 px and gone at about 43.7 px.
  const float s = std::abs((p.x - f.centre.x) * f.e.y - (p.y - f.centre.y) * f.e.x) / std::max(1.35f * f.halfWidth, 1.0f);
  const float band = std::max(0.0f, 1.0f - warp_smoothstep(std::clamp((s - 0.78f) / 0.30000007f, 0.0f, 1.0f)));
  float chin = 0.0f;
  const float below = f.lipLevel + 5.0f;
  // Below the lower lip a wider zone also counts, fading sideways and down to 2 px past the chin
  // limit.
  if (p.y > below)
    chin = (1.0f - warp_smoothstep(std::clamp((s - 0.82f) / 0.56f, 0.0f, 1.0f))) *
           std::max(0.0f, 1.0f - warp_smoothstep(std::clamp((p.y - below) / std::max(f.chinLimit + 2.0f - below, 1e-5f), 0.0f, 1.0f)));
  // The largest wins instead of the sum, so overlapping zones don't exceed the strongest one.
  return std::max({chin, lip, band});
}

// −1 down to the lower lip, then fading to 0 at the chin limit.
float mouth_chin_keep(const MouthFrame& f, float y) {
  // The minus sign makes the field hold the opposite of the movement from mouth_sum. With lipLevel
  // 200 and chinLimit 240, the fade starts at 205 and is halfway, at −0.5, at 222.5.
  const float below = f.lipLevel + 5.0f;
  if (y <= below) return -1.0f;
  return -std::max(0.0f, 1.0f - warp_smoothstep(std::clamp((y - below) / std::max(f.chinLimit - below, 1e-5f), 0.0f, 1.0f)));
}

struct MouthAmplitudes {
  float size, width, ud, lr, theta;
};

WarpPoint mouth_sum(const MouthFrame& f, const MouthAmplitudes& a, WarpPoint p, float w) {
  const WarpPoint dv = p - f.centre;
  // an and ln are about ±1 at the mouth's edges, so the size and width amplitudes are pixels of
  // movement there, shrinking to nothing at the centre. The ud and lr terms shift evenly.
  const float an = dot(dv, f.e) / f.halfHeight;
  const float ln = dot(dv, f.n) / f.halfWidth;
  return (f.e * an + f.n * ln) * (a.size * w) + f.n * (a.width * w * ln) + f.e * (a.ud * w) + f.n * (a.lr * w) +
         rotation_offset(dv, a.theta) * w;
}

// Rows at or above the point below the nose keep nothing, fading in down to the upper lip.
void apply_nose_side_fade(DisplacementField& field, std::span<const WarpPoint> mesh) {
  // Without point 0 below point 2 there is no span to fade over, and the field stays as it is.
  if (!(mesh[0].y > mesh[2].y)) return;
  const float g = mesh[0].y - mesh[2].y;
  // For rows 100 and 150 the fade ends at 144; for 100 and 110 the 18 px minimum would overshoot,
  // so it stops at 109, one row above point 0.
  const float bottom = std::min(mesh[0].y - 1.0f, std::max(mesh[2].y + 18.0f, std::max(mesh[2].y + 0.55f * g, mesh[0].y - 0.12f * g)));
  const float span = std::max(bottom - mesh[2].y, 1e-5f);
  for (std::size_t i = 0; i < field.height; ++i) {
    const float t = std::clamp((static_cast<float>(field.y0 + static_cast<int32_t>(i)) + 0.5f - mesh[2].y) / span, 0.0f, 1.0f);
    // Applying the curve twice flattens both ends and steepens the middle, holding rows near the
    // nose almost still.
    const float k = warp_smoothstep(warp_smoothstep(t));
    if (!(1.0f - k > 1e-6f)) continue;
    for (std::size_t j = 0; j < field.width; ++j) {
      field.dx[i * field.width + j] *= k;
      field.dy[i * field.width + j] *= k;
    }
  }
}

}  // namespace

std::optional<DisplacementField> face_mouth_field(std::span<const WarpPoint> mesh, const FaceClassMap* classes,
                                                  const FaceShapeValues& values, uint32_t width, uint32_t height) {
  // The mesh size check has to come first, since the frame and box read fixed indices up to 415.
  if (face_sliders_inactive(values, kMouthSizeAdjust, kMouthTiltAdjust) || mesh.size() < kFaceMeshPointCount)
    return std::nullopt;
  const MouthFrame f = mouth_frame(mesh);
  const auto lips = image_sized_classes(classes, {11, 12, 13}, width, height);
  const FieldRegion r = mouth_region(f, mesh, lips, width, height);
  const auto lipMask = mouth_lip_mask(lips, r);
  // Lengths scale with the face, so a slider value acts alike at different image sizes: with
  // halfWidth 30, width at 1 gives 3.3 px.
  const MouthAmplitudes a{0.055f * f.halfWidth * values[kMouthSizeAdjust], 0.11f * f.halfWidth * values[kMouthWidthAdjust],
                          -0.0225f * f.d * values[kMouthUdAdjust], 0.1f * f.halfWidth * values[kMouthLrAdjust],
                          0.125f * values[kMouthTiltAdjust]};
  DisplacementField field = zero_field(r);
  const float rows = static_cast<float>(r.height);
  // Length of the fade-in at the region's top: 14 rows out of 100, 12 out of 40, and 7.6 out of
  // 20, where the 38% cap applies.
  const float topLength = std::max(std::min(0.38f * rows, std::max(0.14f * rows, 12.0f)), 1e-5f);
  for (std::size_t i = 0; i < r.height; ++i) {
    const float y = static_cast<float>(r.y0 + static_cast<int32_t>(i)) + 0.5f;
    const float rowFactor = mouth_chin_keep(f, y) * warp_smoothstep(std::min((static_cast<float>(i) + 0.5f) / topLength, 1.0f));
    for (std::size_t j = 0; j < r.width; ++j) {
      const WarpPoint p{static_cast<float>(r.x0 + static_cast<int32_t>(j)) + 0.5f, y};
      // Without lip masks the lip weight is 0 and the geometric zones alone carry the movement.
      const float w = mouth_weight(f, p, lipMask ? lipMask->at(i, j) : 0.0f);
      // Written as a negation so that a NaN weight is skipped too.
      if (!(w >= 1e-6f)) continue;
      const float fx = (p.x - static_cast<float>(r.x0)) / static_cast<float>(r.width);
      // Fades over the outer 6% of each side, so 6 px in a region 100 px wide.
      const float sideFade = warp_smoothstep(std::clamp(fx / 0.06f, 0.0f, 1.0f)) *
                             warp_smoothstep(std::clamp((1.0f - fx) / 0.06f, 0.0f, 1.0f));
      const WarpPoint v = mouth_sum(f, a, p, w);
      field.dx[i * r.width + j] = rowFactor * sideFade * v.x;
      field.dy[i * r.width + j] = rowFactor * sideFade * v.y;
    }
  }
  apply_nose_side_fade(field, mesh);
  return field;
}

}  // namespace engine
