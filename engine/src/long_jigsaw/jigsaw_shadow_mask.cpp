/*
 * Builds soft two-layer shadows for rectangular tiles and darkens a canvas with them. A blurred
 * rectangle is the product of one profile per axis, so a mask holds four short arrays and value()
 * combines them on demand instead of storing a full image. The profiles must be filled before
 * find_box, which reads them through value() to bound the area that apply_jigsaw_shadow visits.
 * JigsawShadowMasks keeps built masks, so tiles of equal size share one.
 */
#include "long_jigsaw/jigsaw_shadow_mask.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Full strength of each layer out of 255: 102 takes away 40 % of a pixel and 51 takes 20 %. Where
// both are full, the sum of 153 leaves 40 %.
constexpr double kDarkValue = 102.0;
constexpr double kLightValue = 51.0;

// Sums of the normalised kernel: cumulative[i] is the weight of taps -r … i - r - 1.
std::vector<double> cumulative_gaussian(float sigma, int64_t radius) {
  // One entry more than there are taps, so that the weight of a run of taps is the difference of
  // two entries; radius 2 has 5 taps and 6 entries.
  std::vector<double> cumulative(static_cast<size_t>(2 * radius + 2), 0.0);
  const double two_sigma_sq = 2.0 * static_cast<double>(sigma) * static_cast<double>(sigma);
  for (int64_t k = -radius; k <= radius; ++k) {
    const auto i = static_cast<size_t>(k + radius);
    cumulative[i + 1] = cumulative[i] + std::exp(-static_cast<double>(k * k) / two_sigma_sq);
  }
  // Dividing by the sum of the truncated kernel makes all taps together weigh 1, so the cut tails
  // do not weaken the inside of the shadow.
  const double total = cumulative.back();
  for (double& sum : cumulative) sum /= total;
  return cumulative;
}

uint32_t layer_value(double level, float along_x, float along_y) {
  return static_cast<uint32_t>(std::lround(level * along_x * along_y));
}

// The first and one past the last index whose predicate holds, or {0, 0} when none does.
template <class Predicate>
std::pair<uint32_t, uint32_t> span_where(uint32_t length, Predicate holds) {
  uint32_t first = 0;
  while (first < length && !holds(first)) ++first;
  if (first == length) return {0, 0};
  // The way back needs no bounds check: the predicate holds at first, so the loop stops there at
  // the latest.
  uint32_t last = length;
  while (!holds(last - 1)) --last;
  return {first, last};
}

// Finds the rows with visible values, then searches columns within those rows only. The threshold
// is the one apply_jigsaw_shadow skips by, so no pixel it would darken lies outside the box. When
// no value passes 1, the box fields stay as they were.
void find_box(JigsawShadowMask& mask) {
  auto row_has_value = [&mask](uint32_t y) {
    for (uint32_t x = 0; x < mask.width; ++x) {
      if (mask.value(x, y) > 1) return true;
    }
    return false;
  };
  const auto [top, bottom] = span_where(mask.height, row_has_value);
  if (top == bottom) return;
  auto column_has_value = [&mask, top, bottom](uint32_t x) {
    for (uint32_t y = top; y < bottom; ++y) {
      if (mask.value(x, y) > 1) return true;
    }
    return false;
  };
  const auto [left, right] = span_where(mask.width, column_has_value);
  mask.box_left = left;
  mask.box_right = right;
  mask.box_top = top;
  mask.box_bottom = bottom;
}

}  // namespace

uint8_t JigsawShadowMask::value(uint32_t x, uint32_t y) const {
  // Each layer is rounded on its own before the sum is formed.
  const uint32_t sum = layer_value(kDarkValue, dark_x[x], dark_y[y]) + layer_value(kLightValue, light_x[x], light_y[y]);
  return static_cast<uint8_t>(std::min(sum, 255u));
}

// Blurs a box that is 1 on [begin, end) with one table difference per position, so the work per
// position does not grow with sigma. With sigma 1 the radius is 3; for the box 10..20, x = 15
// takes taps -3..3 and gets 1, while x = 10 takes taps -3..0 and gets a little over a half.
std::vector<float> blurred_box_profile(uint32_t length, int64_t begin, int64_t end, float sigma) {
  const auto radius = static_cast<int64_t>(std::ceil(3.0f * sigma));
  const std::vector<double> cumulative = cumulative_gaussian(sigma, radius);
  std::vector<float> profile(length, 0.0f);
  for (int64_t x = 0; x < int64_t{length}; ++x) {
    // Taps k with begin <= x - k < end, within the kernel.
    const int64_t low = std::max(x - end + 1, -radius);
    const int64_t high = std::min(x - begin, radius);
    // The kernel does not reach the box from here, and the profile keeps its 0.
    if (low > high) continue;
    profile[static_cast<size_t>(x)] = static_cast<float>(cumulative[static_cast<size_t>(high + radius + 1)] -
                                                         cumulative[static_cast<size_t>(low + radius)]);
  }
  return profile;
}

JigsawShadowMask build_jigsaw_shadow_mask(uint32_t tile_width, uint32_t tile_height, const JigsawShadowParams& params) {
  JigsawShadowMask mask;
  const auto frame = static_cast<uint32_t>(2 * params.pad + 4);
  mask.width = tile_width + frame;
  mask.height = tile_height + frame;
  mask.margin = params.margin;
  // The tile grown by the spread on every side and moved right and down by the offset.
  auto layer = [&params](uint32_t length, uint32_t tile_length, int32_t spread, int32_t offset, float sigma) {
    // The spread lengthens the box at both ends, while the offset only moves it. Margin 20, spread
    // 2 and offset 5 with a tile of 100 give 23..127.
    const int64_t begin = int64_t{params.margin} - spread + offset;
    return blurred_box_profile(length, begin, begin + tile_length + 2 * int64_t{spread}, sigma);
  };
  mask.dark_x = layer(mask.width, tile_width, params.spread_a, params.offset_a, params.sigma_a);
  mask.dark_y = layer(mask.height, tile_height, params.spread_a, params.offset_a, params.sigma_a);
  mask.light_x = layer(mask.width, tile_width, params.spread_b, params.offset_b, params.sigma_b);
  mask.light_y = layer(mask.height, tile_height, params.spread_b, params.offset_b, params.sigma_b);
  find_box(mask);
  return mask;
}

void apply_jigsaw_shadow(Rgb8Image& canvas, const JigsawShadowMask& mask, int64_t corner_x, int64_t corner_y) {
  // Where the mask's pixel (0, 0) falls on the canvas. It is negative for a tile near the left or
  // top edge, hence the signed arithmetic.
  const int64_t origin_x = corner_x - mask.margin;
  const int64_t origin_y = corner_y - mask.margin;
  // The part of the box that lies on the canvas, in mask coordinates.
  const int64_t left = std::max<int64_t>(mask.box_left, -origin_x);
  const int64_t right = std::min<int64_t>(mask.box_right, int64_t{canvas.width} - origin_x);
  const int64_t top = std::max<int64_t>(mask.box_top, -origin_y);
  const int64_t bottom = std::min<int64_t>(mask.box_bottom, int64_t{canvas.height} - origin_y);
  // If the box misses the canvas, a range is empty and nothing is drawn. Otherwise the limits keep
  // origin_y + y and origin_x + x within the canvas, which the casts to size_t rely on.
  for (int64_t y = top; y < bottom; ++y) {
    uint8_t* row = canvas.pixels.data() + static_cast<size_t>(origin_y + y) * canvas.width * 3;
    for (int64_t x = left; x < right; ++x) {
      const uint32_t v = mask.value(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (v <= 1) continue;
      uint8_t* pixel = row + static_cast<size_t>(origin_x + x) * 3;
      // Scales towards black, with 127 added to round to the nearest: 200 under v = 102 gives (200
      // × 153 + 127) / 255 = 120. Shadows that overlap multiply, as each works on the pixel the
      // last one left.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * (255 - v) + 127) / 255);
    }
  }
}

const JigsawShadowMask& JigsawShadowMasks::mask_for(uint32_t tile_width, uint32_t tile_height) {
  // The cache key stands in for all the parameters, so parameter sets that build different masks
  // need different keys.
  const auto key = std::make_tuple(tile_width, tile_height, params_.cache_key);
  auto found = masks_.find(key);
  if (found == masks_.end()) {
    found = masks_.emplace(key, build_jigsaw_shadow_mask(tile_width, tile_height, params_)).first;
  }
  // Refers to the stored entry, not a copy, so it must not be used after that entry is gone.
  return found->second;
}

}  // namespace engine
