// The watermark settings of client-selection thumbnails, as the app writes them in JSON.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "watermark/watermark_json_fields.h"

namespace engine {

inline constexpr int32_t kThumbPictureType = 1;  // wmType; every other value draws text
inline constexpr int32_t kThumbAnchorLayout = 0;  // wmLayout; every other value tiles

struct PickThumbWmJson {
  bool enabled = false;
  WatermarkJsonFields mark;
  // Absent or null when the app leaves the built-in value; the range rules are in pick_thumb_geometry.h.
  std::optional<float> wm_thumb_grid_short_side_frac;
  std::optional<float> wm_thumb_tiled_short_side_frac;
  std::optional<float> wm_thumb_grid_unit_cap;
  std::optional<float> wm_thumb_tiled_unit_cap;
};

// The twelve keys as an object (other keys ignored, none twice) or as an array of the twelve values in
// key order. Refused with the reader's description of the fault.
std::expected<PickThumbWmJson, std::string> parse_pick_thumb_wm_json(std::string_view text);

}  // namespace engine
