/*
 * Maps seven parsed values to named fields purely by position, so these indexes must follow
 * kWatermarkJsonFields. Both texts are handed over by move; the caller should not read them
 * afterwards.
 */
#include "watermark/watermark_json_fields.h"

#include <utility>

namespace engine {

WatermarkJsonFields take_watermark_json_fields(std::span<JsonFieldValue, 7> values) {
  return WatermarkJsonFields{
      .wm_type = json_integer<int32_t>(values[0]),
      .wm_layout = json_integer<int32_t>(values[1]),
      .wm_grid_index = json_integer<int32_t>(values[2]),
      .wm_opacity = json_integer<int32_t>(values[3]),
      .wm_text = json_text(std::move(values[4])),
      .wm_text_color = json_integer<uint32_t>(values[5]),
      .wm_image_path = json_text(std::move(values[6])),
  };
}

}  // namespace engine
