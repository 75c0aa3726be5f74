// What the watermark tool's preview hands the shared watermark layer for the nine-grid and tiled layouts: the
// settings as a visual configuration and the sizes the engine uses for the photo's pixel size, so the layer
// painted at the photo's size covers what the export writes.
#pragma once

#include "app_export.h"
#include "page/component/watermark/pp_watermark_layer.h"

class WatermarkToolController;

// The photo's size for the preview: the stored size, each side kept to 1 … 200,000.
APP_EXPORT QSize wmToolPreviewSize(const WatermarkToolController& controller);
APP_EXPORT PpWatermarkLayerParams wmToolLayerParams(const WatermarkToolController& controller);
