// The bodies of the watermark bridge functions, gathered for the dispatch table:
//   resizePickThumbWithWatermarkJson → resize_pick_thumb_with_watermark
//   exportWatermarkToolImage         → export_watermark_tool_image
#pragma once

#include "watermark/pick_thumbnail.h"
#include "watermark/wm_tool_export.h"
