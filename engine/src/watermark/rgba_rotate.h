// Turning a watermark raster.
#pragma once

#include "watermark/rgba_raster.h"

namespace engine {

// Quarter of π: the diagonal of the tiled layouts.
inline constexpr float kTiledWatermarkAngle = 0.7853982f;

// The raster turned about its centre by `angle` radians (positive turns clockwise on screen) into a new
// raster just large enough for the turned corner pixels; nearest-neighbour sampling, transparent where
// no source pixel lands.
RgbaRaster rotate_rgba(const RgbaRaster& raster, float angle);

}  // namespace engine
