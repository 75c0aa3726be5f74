// The watermark settings of a project's settings row or of a pick preset, for the watermark layer.
#pragma once

#include "page/component/watermark/pp_watermark_visual_config.h"
#include "pick_photo/data/pp_pick_options.h"

// `fromProject` and `fromPreset`: both records carry the eight columns in PpPickOptions.
APP_EXPORT PpWatermarkVisualConfig ppWatermarkConfigFrom(const PpPickOptions& options);
