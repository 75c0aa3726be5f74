/*
 * Turns the optional size settings and a thumbnail's short side into box sizes and text sizes.
 * Settings are first replaced or clamped, then multiplied by the side, and the result is held
 * between a floor and the cap.
 */
#include "watermark/pick_thumb_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {
namespace {

constexpr float kDefaultGridFraction = 0.26f;
constexpr float kDefaultTileFraction = 0.17f;
constexpr float kMinFraction = 0.02f;
constexpr float kMaxFraction = 0.55f;
constexpr float kDefaultGridCap = 520.0f;
constexpr float kDefaultTileCap = 340.0f;
constexpr float kMinGridUnit = 56.0f;
constexpr float kMinTileUnit = 36.0f;
constexpr float kMaxCap = 2000.0f;

float fraction_or(std::optional<float> fraction, float fallback) {
  // Unusable values take the fallback, while positive ones are clamped: 0.01 becomes 0.02 and 0.9
  // becomes 0.55.
  if (!fraction || !std::isfinite(*fraction) || *fraction <= 0.0f) return fallback;
  return std::min(kMaxFraction, std::max(kMinFraction, *fraction));
}

float cap_or(std::optional<float> cap, float floor, float fallback) {
  // A cap below the floor is replaced, not raised, so the cap can never push a unit under its
  // floor.
  if (!cap || !std::isfinite(*cap) || *cap < floor) return fallback;
  return std::min(kMaxCap, *cap);
}

}  // namespace

ThumbWatermarkUnits thumb_watermark_units(const PickThumbWmJson& settings, uint32_t short_side) {
  const auto side = static_cast<float>(short_side);
  const float grid_fraction = fraction_or(settings.wm_thumb_grid_short_side_frac, kDefaultGridFraction);
  const float tile_fraction = fraction_or(settings.wm_thumb_tiled_short_side_frac, kDefaultTileFraction);
  const float grid_cap = cap_or(settings.wm_thumb_grid_unit_cap, kMinGridUnit, kDefaultGridCap);
  const float tile_cap = cap_or(settings.wm_thumb_tiled_unit_cap, kMinTileUnit, kDefaultTileCap);
  // With the built-in settings a short side of 400 gives 104 and 68, a side of 200 is lifted to 56
  // and 36, and a side of 3000 stops at 520 and 340.
  return {std::min(grid_cap, std::max(kMinGridUnit, grid_fraction * side)),
          std::min(tile_cap, std::max(kMinTileUnit, tile_fraction * side))};
}

// A unit of 104 gives about 29 px; 56 would give 15.7 and is raised to 18.
float thumb_anchor_text_px(float grid_unit) { return std::min(120.0f, std::max(18.0f, 0.28f * grid_unit)); }

float thumb_tiled_text_px(float tile_unit) { return std::min(80.0f, std::max(14.0f, 0.32f * tile_unit)); }

}  // namespace engine
