// Scaling a watermark so that it fits a square box.
#pragma once

#include <optional>

#include "watermark/rgba_raster.h"

namespace engine {

// The raster scaled by nearest neighbour so that its longer side equals `box` (clamped to
// 1..1 000 000), enlarged or reduced. None for an empty raster or a box that is not a positive finite
// number.
std::optional<RgbaRaster> fit_rgba_nearest(const RgbaRaster& raster, float box);

}  // namespace engine
