// The settings of the batch watermark tool for one photo, as the app writes them in JSON.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "watermark/watermark_json_fields.h"

namespace engine {

// wmType and wmLayout read the other way round from the thumbnails'.
inline constexpr int32_t kToolTextType = 0;     // every other value draws a picture
inline constexpr int32_t kToolLayoutTiled = 1;  // every value but these two is one anchor cell
inline constexpr int32_t kToolLayoutFree = 2;

struct WmToolExportJson {
  WatermarkJsonFields mark;
  int32_t font_size_logical = 0;    // thousandths of the short side, clamped to 10..300
  int32_t image_scale_percent = 0;  // percent of the picture's base box, clamped to 10..400
  float angle_deg = 0.0f;           // clockwise on screen
  float custom_norm_x = 0.0f;       // free position, 0 left .. 1 right, clamped
  float custom_norm_y = 0.0f;       // free position, 0 top .. 1 bottom, clamped
  uint8_t jpg_quality = 0;          // checked for range only: JPEG output is always at quality 100
};

// The thirteen keys as an object (other keys ignored, none twice, all present except the two texts) or
// as an array of the thirteen values in key order. Refused with the reader's description of the fault.
std::expected<WmToolExportJson, std::string> parse_wm_tool_export_json(std::string_view text);

}  // namespace engine
