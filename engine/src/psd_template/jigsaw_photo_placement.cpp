/*
 * Scales the photo until it covers the slot on both axes, then works out each axis separately: the
 * crop origin comes first, because the crop side depends on what is left after it. The paste point
 * is rounded independently of the crop.
 */
#include "psd_template/jigsaw_photo_placement.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// std::max(NaN, 1.0f) would return NaN, hence the separate test.
float at_least_one(float value) { return std::isnan(value) ? 1.0f : std::max(value, 1.0f); }

// The crop origin on one axis: centred, moved by the offset limited to half the overflow, kept in 0 … scaled.
uint32_t crop_origin(uint32_t scaled, float slot_side, float offset) {
  const float overflow = static_cast<float>(scaled) - slot_side;
  const float half = std::isnan(overflow) ? 0.0f : std::max(overflow, 0.0f) * 0.5f;
  const float pan = std::isnan(offset) ? 0.0f : std::max(-half, std::min(offset, half));
  // With 300 scaled pixels over a slot of 200, half is 50: offset 80 gives origin 100, offset -80
  // gives 0.
  const int64_t origin = saturate_cast<int64_t>(std::round(overflow * 0.5f + pan));
  return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(origin, 0), scaled));
}

uint32_t crop_side(uint32_t scaled, float slot_side, uint32_t origin) {
  // The origin is at most scaled, so the unsigned subtraction cannot wrap.
  return std::min({scaled, round_u32(slot_side), scaled - origin});
}

}  // namespace

PhotoPlacement place_photo(const SlotOnCanvas& slot, float scale_x, float scale_y, uint32_t photo_width,
                           uint32_t photo_height, float offset_x, float offset_y) {
  const float sw = at_least_one(slot.width * scale_x);
  const float sh = at_least_one(slot.height * scale_y);
  const float pw = static_cast<float>(photo_width);
  const float ph = static_cast<float>(photo_height);
  const float fx = sw / pw;
  const float fy = sh / ph;
  // The larger ratio fills both sides: a 400 × 300 photo in a 200 × 200 slot scales by 0.667 to
  // 267 × 200.
  const float cover = std::isnan(fx) ? fy : std::max(fx, fy);

  PhotoPlacement p;
  p.scaled_width = std::max<uint32_t>(1, round_u32(pw * cover));
  p.scaled_height = std::max<uint32_t>(1, round_u32(ph * cover));
  p.crop_x = crop_origin(p.scaled_width, sw, offset_x);
  p.crop_y = crop_origin(p.scaled_height, sh, offset_y);
  p.crop_width = crop_side(p.scaled_width, sw, p.crop_x);
  p.crop_height = crop_side(p.scaled_height, sh, p.crop_y);
  p.paste_x = saturate_cast<int64_t>(std::round(slot.left * scale_x));
  p.paste_y = saturate_cast<int64_t>(std::round(slot.top * scale_y));
  return p;
}

}  // namespace engine
