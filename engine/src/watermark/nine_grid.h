// The nine anchor cells of a watermark: three columns by three rows with a margin to the photo edges.
#pragma once

#include <cstdint>

namespace engine {

// Margins of the two watermark features: pick thumbnails and the watermark tool.
inline constexpr float kThumbnailAnchorMargin = 8.0f;
inline constexpr float kToolAnchorMargin = 16.0f;

struct RasterPosition {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const RasterPosition&) const = default;
};

// Top-left corner of a w × h raster in anchor cell `index` (0..8 row by row from the top-left; values
// outside are clamped) of a W × H canvas. Column 0 keeps `margin` to the left edge, column 2 to the
// right edge, column 1 centres; the same vertically.
RasterPosition nine_grid_position(int32_t index, uint32_t canvas_width, uint32_t canvas_height,
                                  uint32_t raster_width, uint32_t raster_height, float margin);

}  // namespace engine
