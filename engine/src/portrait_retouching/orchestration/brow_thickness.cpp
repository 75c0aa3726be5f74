/*
 * Changes the thickness of both brows of each face by pulling pixels towards or away from the
 * brow's long axis. apply_brow_thickness skips zero sliders and faces without landmarks or
 * parsing; thicken_face_brows then expands the two brow masks, finds an axis for each and a soft
 * mask around both. blend_brow_pixel runs over that region, splits each pixel between the brows,
 * takes a displaced colour for each from brow_source_sample and mixes the result in. The samples
 * come from a copy made before the face's first write, so they never see pixels already blended.
 */
#include "portrait_retouching/orchestration/brow_thickness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"

namespace engine {
namespace {

constexpr std::array<uint64_t, 2> kBrowClasses{2, 3};

// Both corners belong to the region, so its width is x1 − x0 + 1 and its height y1 − y0 + 1.
struct BrowRegion {
  std::size_t x0 = 0;
  std::size_t y0 = 0;
  std::size_t x1 = 0;  // inclusive
  std::size_t y1 = 0;
};

// The larger value; the class-2 value where the class-3 value is not a number.
float brow_max(float c3, float c2) { return std::isnan(c3) || c2 > c3 ? c2 : c3; }

// The brows' box grown by 67 px; none when it is one column or one row wide or empty.
std::optional<BrowRegion> brow_work_region(const ClassMask& c3, const ClassMask& c2) {
  const std::optional<PixelBox> b = box_above({&c3, &c2}, 0.03f);
  if (!b || !(b->x0 < b->x1) || !(b->y0 < b->y1)) return std::nullopt;
  // The coordinates are unsigned, so the comparison comes before the subtraction: x0 = 100 gives
  // 33, and x0 = 40 gives 0 instead of wrapping round.
  return BrowRegion{b->x0 > 67 ? b->x0 - 67 : 0, b->y0 > 67 ? b->y0 - 67 : 0, std::min(c3.image_width - 1, b->x1 + 67),
                    std::min(c3.image_height - 1, b->y1 + 67)};
}

// The brows over the region, dilated and softened.
FloatGrid brow_soft_region(const ClassMask& c3, const ClassMask& c2, const BrowRegion& r) {
  FloatGrid region(r.y1 - r.y0 + 1, r.x1 - r.x0 + 1);
  for (std::size_t y = 0; y < region.rows; ++y)
    for (std::size_t x = 0; x < region.cols; ++x) region.at(y, x) = brow_max(c3.at(r.y0 + y, r.x0 + x), c2.at(r.y0 + y, r.x0 + x));
  // The maximum filter goes first, so the blur softens an already widened brow. The result keeps
  // region coordinates; callers subtract x0 and y0 to index it.
  return gaussian_blur_field(disk_max_filter(region, 7), 55);
}

struct BrowSide {
  const MaskAxis* frame;
  float value;
  float mask;   // this brow's class value at the pixel
  float share;  // this brow's part of the pixel
};

// The masks are borrowed from the FaceClassMap in thicken_face_brows and must outlive this; the
// two axes are copies.
struct BrowFace {
  const ClassMask* c3;
  const ClassMask* c2;
  MaskAxis left;
  MaskAxis right;
  float scale;
};

void blend_brow_pixel(WorkingRgb& image, const WorkingRgb& source, std::size_t x, std::size_t y, float p, const BrowFace& f,
                      float left, float right) {
  const float c3 = f.c3->at(y, x);
  const float c2 = f.c2->at(y, x);
  const float m = brow_max(c3, c2);
  if (m <= 0.028f && p <= 1e-10f) return;
  const float px = static_cast<float>(x) + 0.5f;
  const float py = static_cast<float>(y) + 0.5f;
  float left_share = 0.0f;
  if (c3 + c2 > 1e-4f) {
    // With c3 = 0.6 and c2 = 0.2 the left brow gets 0.75 of the pixel and the right one 0.25.
    left_share = c3 / (c3 + c2);
  } else {
    const float d3 = length(WarpPoint{px, py} - f.left.centre);
    const float d2 = length(WarpPoint{px, py} - f.right.centre);
    // Off both masks the nearer brow gets more: d3 = 10 and d2 = 30 give the left one about 0.75.
    // The 0.001 keeps the divisor above zero.
    left_share = d2 / (d3 + d2 + 0.001f);
  }
  const float right_share = c3 + c2 > 1e-4f ? c2 / (c3 + c2) : 1.0f - left_share;
  const float q = std::isnan(p) ? 0.62f * m : std::max(0.62f * m, p);
  // The ramp runs from q = 0.0006 to q = 0.018, with its midpoint at 0.0093, so even a faint soft
  // mask already replaces the source colour.
  const float alpha = warp_smoothstep((q - 0.0006f) / 0.0174f);
  Rgb3f sum{0.0f, 0.0f, 0.0f};
  float total = 0.0f;
  for (const BrowSide& side : {BrowSide{&f.left, left, c3, left_share}, BrowSide{&f.right, right, c2, right_share}}) {
    // Written as negated comparisons so that a slider or share that is not a number is skipped
    // too.
    if (!(std::abs(side.value) > 1e-6f) || !(side.share > 1e-5f)) continue;
    const float spread = p * side.share * f.scale;
    const float strength = std::isnan(spread) ? 0.62f * side.mask * f.scale : std::max(0.62f * side.mask * f.scale, spread);
    const Rgb3f sample = brow_source_sample(source, px, py, *side.frame, side.value, strength);
    const float weight = std::max(strength, 1e-6f) * side.share;
    for (std::size_t c = 0; c < 3; ++c) sum[c] += weight * sample[c];
    total += weight;
  }
  // Nothing was sampled, for instance where only the left slider is set and the pixel is all right
  // brow; the pixel stays as it is.
  if (!(total > 1e-8f)) return;
  float* out = image.data.data() + (y * image.width + x) * 3;
  const float* in = source.data.data() + (y * source.width + x) * 3;
  for (std::size_t c = 0; c < 3; ++c) out[c] = (1.0f - alpha) * in[c] + alpha * (sum[c] / total);
}

void thicken_face_brows(WorkingRgb& image, const RetouchFace& face, float left, float right) {
  const FaceClassMap masks = expand_parsing_classes(*face.parsing, kBrowClasses, image.width, image.height);
  const ClassMask* c2 = image_sized_class(&masks, 2, image.width, image.height);
  const ClassMask* c3 = image_sized_class(&masks, 3, image.width, image.height);
  // The size check comes before brow_thickness_scale, which reads landmark 93 without a check of
  // its own.
  if (!c2 || !c3 || face.landmarks->size() != 106) return;
  const auto left_frame = mask_principal_axis(*c3);
  const auto right_frame = mask_principal_axis(*c2);
  if (!left_frame || !right_frame) return;
  const auto region = brow_work_region(*c3, *c2);
  if (!region) return;
  const FloatGrid soft = brow_soft_region(*c3, *c2, *region);
  // Copied anew for each face, so a later face starts from the earlier faces' results.
  const WorkingRgb source = image;
  const BrowFace f{c3, c2, *left_frame, *right_frame, brow_thickness_scale(*face.landmarks)};
  for (std::size_t y = region->y0; y <= region->y1; ++y)
    for (std::size_t x = region->x0; x <= region->x1; ++x)
      blend_brow_pixel(image, source, x, y, soft.at(y - region->y0, x - region->x0), f, left, right);
}

}  // namespace

// A distance of 128 px gives 1; 96 px or less gives 0.75, and 172.8 px or more gives 1.35.
float brow_thickness_scale(std::span<const FacePoint> l) {
  const float d = std::hypot(l[93].x - l[35].x, l[93].y - l[35].y);
  return std::min(std::max(std::max(d, 28.0f) / 128.0f, 0.75f), 1.35f);
}

Rgb3f brow_source_sample(const WorkingRgb& image, float px, float py, const MaskAxis& frame, float value, float strength) {
  const WarpPoint d{px - frame.centre.x, py - frame.centre.y};
  const float along = dot(frame.axis, d);
  const float across = dot(frame.normal, d);
  // For value 1 and strength 0.5, k is 1.26, so a pixel 12.6 px off the axis takes the colour
  // found at 10 px and the brow widens. A negative value makes k less than 1 and narrows it.
  const float k = std::min(1.62f, std::max(0.58f, 1.0f + 0.52f * value * strength));
  // The last term turns pixel-centre coordinates back into array indices, undoing the 0.5 the
  // caller added.
  const WarpPoint pos = frame.centre + along * frame.axis + (across / k) * frame.normal - WarpPoint{0.5f, 0.5f};
  const float sx = std::min(std::max(pos.x, 0.0f), static_cast<float>(image.width - 1));
  const float sy = std::min(std::max(pos.y, 0.0f), static_cast<float>(image.height - 1));
  const auto x0 = static_cast<uint32_t>(sx);
  const auto y0 = static_cast<uint32_t>(sy);
  // On the last column x1 equals x0, so the pixel is blended with itself and no read leaves the
  // row.
  const uint32_t x1 = std::min(x0 + 1, image.width - 1);
  const uint32_t y1 = std::min(y0 + 1, image.height - 1);
  const float fx = sx - static_cast<float>(x0);
  const float fy = sy - static_cast<float>(y0);
  auto at = [&](uint32_t x, uint32_t y, std::size_t c) { return image.data[(std::size_t{y} * image.width + x) * 3 + c]; };
  Rgb3f out{};
  for (std::size_t c = 0; c < 3; ++c) {
    const float top = at(x0, y0, c) * (1.0f - fx) + at(x1, y0, c) * fx;
    const float bottom = at(x0, y1, c) * (1.0f - fx) + at(x1, y1, c) * fx;
    out[c] = top * (1.0f - fy) + bottom * fy;
  }
  return out;
}

void apply_brow_thickness(WorkingRgb& image, std::span<const RetouchFace> faces, float left, float right) {
  if (!(std::abs(left) > 1e-6f) && !(std::abs(right) > 1e-6f)) return;
  for (const RetouchFace& face : faces)
    if (face.landmarks && face.parsing) thicken_face_brows(image, face, left, right);
}

}  // namespace engine
