// The seven keys that the settings of both watermark features carry alike and in the same order: what
// is drawn, where, how strongly. What wmType and wmLayout mean differs between the two features.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "watermark/strict_json_record.h"

namespace engine {

struct WatermarkJsonFields {
  int32_t wm_type = 0;
  int32_t wm_layout = 0;
  int32_t wm_grid_index = 0;  // anchor cell 0..8, clamped
  int32_t wm_opacity = 0;     // percent, clamped to 0..100
  std::optional<std::string> wm_text;
  uint32_t wm_text_color = 0;  // ARGB, alpha unused
  std::optional<std::string> wm_image_path;
};

inline constexpr std::array<JsonFieldSpec, 7> kWatermarkJsonFields{{
    {"wmType", JsonFieldKind::Integer},
    {"wmLayout", JsonFieldKind::Integer},
    {"wmGridIndex", JsonFieldKind::Integer},
    {"wmOpacity", JsonFieldKind::Integer},
    {"wmText", JsonFieldKind::TextOrNull, false},
    {"wmTextColor", JsonFieldKind::Integer, true, 0, 4294967295},
    {"wmImagePath", JsonFieldKind::TextOrNull, false},
}};

// The seven values as read for kWatermarkJsonFields, in its order.
WatermarkJsonFields take_watermark_json_fields(std::span<JsonFieldValue, 7> values);

}  // namespace engine
