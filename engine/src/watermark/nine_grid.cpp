#include "watermark/nine_grid.h"

#include <algorithm>

#include "watermark/watermark_rounding.h"

namespace engine {
namespace {

// Cell 0 keeps the margin to the near edge, cell 2 to the far edge, cell 1 centres.
int32_t cell_start(int32_t cell, uint32_t canvas_extent, uint32_t raster_extent, float margin) {
  const float free_space = static_cast<float>(canvas_extent) - 2.0f * margin - static_cast<float>(raster_extent);
  return round_i32(static_cast<float>(cell) * free_space * 0.5f + margin);
}

}  // namespace

RasterPosition nine_grid_position(int32_t index, uint32_t canvas_width, uint32_t canvas_height,
                                  uint32_t raster_width, uint32_t raster_height, float margin) {
  const int32_t cell = std::min(8, std::max(0, index));
  return {cell_start(cell % 3, canvas_width, raster_width, margin),
          cell_start(cell / 3, canvas_height, raster_height, margin)};
}

}  // namespace engine
