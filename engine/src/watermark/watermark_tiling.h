// Repeating a watermark over a whole photo on a lattice turned by 45 degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"
#include "watermark/nine_grid.h"
#include "watermark/rgba_raster.h"

namespace engine {

// More tiles than this are avoided by widening the steps.
inline constexpr uint64_t kMaxWatermarkTiles = 400;

// The lattice over a canvas: the radius of the square around the canvas centre that it covers and the
// steps after the tile limit, with the column and row counts that the limit was checked against.
struct TileLattice {
  float radius = 0.0f;
  float column_step = 0.0f;
  float row_step = 0.0f;
  uint32_t columns = 0;
  uint32_t rows = 0;

  uint64_t count() const { return uint64_t{columns} * rows; }
};

TileLattice plan_tile_lattice(uint32_t canvas_width, uint32_t canvas_height, float column_step, float row_step);

// Top-left corners of the tw × th tiles of the lattice, row by row; none when the radius is negative or
// not a number, or when a step is not a positive finite number.
std::vector<RasterPosition> tile_positions(uint32_t canvas_width, uint32_t canvas_height, uint32_t tile_width,
                                           uint32_t tile_height, const TileLattice& lattice);

// Draws the raster at every tile position with `opacity`, clipped to the canvas.
void tile_watermark(Rgb8Image& canvas, const RgbaRaster& raster, float opacity, float column_step, float row_step);

// tile_watermark with steps derived from the raster's longer side (pick thumbnails).
void tile_watermark_auto(Rgb8Image& canvas, const RgbaRaster& raster, float opacity);

}  // namespace engine
