// ID photos and print sheets: the tile composed on a background that defaults to white, its JPEG at a
// given size and print resolution, the quarter turn, and the sheet with its tiles and cut lines.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "image/rgb8_image.h"
#include "portrait_matting/composition.h"
#include "runtime/engine_error.h"

namespace engine {

// The composition with white standing in for a missing first colour, always RGB, then the crop.
Rgb8Image compose_id_photo(const Rgba8Image& cutout, const CompositionParams& params);

// The image resized to exactly width × height (0 counts as 1) unless it has that size already.
Rgb8Image resize_tile(Rgb8Image image, uint32_t width, uint32_t height);

// resize_tile, then JPEG 4:4:4 at min(quality, 100) with the density dpi (0 → 1, at most 65535).
std::expected<std::vector<uint8_t>, EngineError> encode_tile_jpeg(Rgb8Image image, uint32_t width, uint32_t height,
                                                                  uint32_t quality, uint32_t dpi);

// 90° counter-clockwise: the top of the photo faces left.
Rgb8Image rotate_counter_clockwise(const Rgb8Image& image);

struct SheetLayout {
  uint32_t paper_width = 0;   // 0 counts as 1
  uint32_t paper_height = 0;  // 0 counts as 1
  std::vector<int32_t> cell_xs;
  std::vector<int32_t> cell_ys;
  bool crop_lines = false;
};

// White paper with the tile at every cell (negative positions at 0, clipped at the edges, later over
// earlier), and one-pixel grey cut lines at each distinct cell edge that lies on the sheet.
Rgb8Image render_print_sheet(const Rgb8Image& tile, const SheetLayout& layout);

// The density field's value for a requested resolution.
uint32_t sheet_dpi(uint32_t dpi);

}  // namespace engine
