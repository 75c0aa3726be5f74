/*
 * Computes picture sizes only, keeping the aspect ratio up to rounding.
 */
#include "face_restoration/working_size.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The floor of 1 keeps a very thin picture from losing a side to rounding.
uint32_t scaled_side(uint32_t side, double factor) {
  return static_cast<uint32_t>(std::max<long long>(1, std::llround(static_cast<double>(side) * factor)));
}

}  // namespace

// For example, 400 × 300 gets the factor 512 / 300 and becomes 683 × 512. A zero side is returned
// as it is, which avoids a division by zero.
WorkingSize restoration_working_size(uint32_t width, uint32_t height) {
  const uint32_t shorter = std::min(width, height);
  if (shorter == 0 || shorter >= kMinWorkingShortSide) return {width, height};
  const double factor = static_cast<double>(kMinWorkingShortSide) / shorter;
  return {scaled_side(width, factor), scaled_side(height, factor)};
}

WorkingSize preview_size(uint32_t width, uint32_t height, std::optional<uint32_t> max_side) {
  if (!max_side || *max_side == 0 || width == 0 || height == 0) return {width, height};
  const uint64_t limit = *max_side;
  if (width <= limit && height <= limit) return {width, height};
  // 64-bit operands keep the product from overflowing; the division rounds down.
  const auto fit = [&](uint64_t side, uint64_t other) { return std::max<uint64_t>(1, limit * side / other); };
  const uint64_t box_width = width < height ? fit(width, height) : limit;
  const uint64_t box_height = width < height ? limit : fit(height, width);
  // The box side was rounded down, so the longer side can end just below the limit: 1001 × 700
  // with limit 500 gives the box 500 × 349 and the result 499 × 349.
  const double r = std::min(static_cast<double>(box_width) / width, static_cast<double>(box_height) / height);
  return {scaled_side(width, r), scaled_side(height, r)};
}

}  // namespace engine
