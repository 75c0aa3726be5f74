// Drawing a watermark raster onto a photo.
#pragma once

#include <cstdint>

#include "image/rgb8_image.h"
#include "watermark/rgba_raster.h"

namespace engine {

// Draws `raster` with its top-left corner at (x, y) onto `canvas`, each pixel weighted by its alpha
// times `opacity` (0..1; larger weights stop at 1). The position may lie partly or wholly outside the
// canvas: only the overlap is drawn.
void blend_rgba_onto_rgb(Rgb8Image& canvas, const RgbaRaster& raster, int32_t x, int32_t y, float opacity);

}  // namespace engine
