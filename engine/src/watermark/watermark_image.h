// A picture file as a watermark raster.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"
#include "watermark/rgba_raster.h"

namespace engine {

// Opens the picture (the error of open_image unchanged), converts it to 8-bit RGBA (keeping a PNG's
// transparency, opaque where the picture has none) and fits it into a square box of `box` pixels.
// "水印图缩放失败" when the picture has no pixels or the box is not a positive finite number.
std::expected<RgbaRaster, EngineError> load_watermark_image(const std::string& path, float box);

}  // namespace engine
