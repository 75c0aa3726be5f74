// Watermark sizes of client-selection thumbnails: they follow the thumbnail's short side, so every
// thumbnail size shows the watermark in the same proportion.
#pragma once

#include <cstdint>

#include "watermark/pick_thumb_wm_json.h"

namespace engine {

// The side of the square box of a watermark: `grid` for an anchor cell, `tile` for the tiled layout.
struct ThumbWatermarkUnits {
  float grid = 0.0f;
  float tile = 0.0f;
};

// The fractions and caps of the settings after their range rules (a fraction that is no positive finite
// number counts as the built-in one, a cap below its floor as well), applied to the short side.
ThumbWatermarkUnits thumb_watermark_units(const PickThumbWmJson& settings, uint32_t short_side);

// Pixel size of the text before it is fitted to the unit.
float thumb_anchor_text_px(float grid_unit);
float thumb_tiled_text_px(float tile_unit);

}  // namespace engine
