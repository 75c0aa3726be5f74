/*
 * Passes the watermark columns on by position, so their order must follow the fields of
 * PpWatermarkVisualConfig.
 */
#include "pick_photo/page/watermark/pp_watermark_config_from.h"

PpWatermarkVisualConfig ppWatermarkConfigFrom(const PpPickOptions& options) {
  return {options.wmEnabled, options.wmType,       options.wmLayout,       options.wmGridIndex,
          options.wmOpacity, options.wmText,       options.wmTextColor,    options.wmImageFile};
}
