/*
 * Allocates zero-filled rasters, computing the byte count in size_t, not in uint32_t.
 */
#include "watermark/rgba_raster.h"

namespace engine {

RgbaRaster transparent_raster(uint32_t width, uint32_t height) {
  return RgbaRaster{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 0)};
}

}  // namespace engine
