// The bodies of the watermark bridge functions, gathered for the dispatch table:
//   resizePickThumbWithWatermarkJson → resize_pick_thumb_with_watermark
//   exportWatermarkToolImage         → export_watermark_tool_image
#pragma once

#include "common/pick_watermark/pick_thumbnail.h"
#include "common/pick_watermark/wm_tool_export.h"
