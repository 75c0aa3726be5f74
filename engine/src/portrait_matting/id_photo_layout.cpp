/*
 * Turns a cut-out into an ID photo and tiles that photo onto a sheet for printing. The photo is
 * composed on an opaque background and cropped, then resized, and may be turned before
 * render_print_sheet copies it to the listed cells. Sheet drawing uses signed 64-bit coordinates,
 * so cells partly or wholly off the paper are clipped instead of wrapping. Cut lines go on after
 * the tiles, because a later tile would paint over them.
 */
#include "portrait_matting/id_photo_layout.h"

#include <algorithm>
#include <set>

#include "image/jpeg/jpeg_encode.h"
#include "image/resample.h"

namespace engine {
namespace {

constexpr uint8_t kCutLineGrey = 200;

void put_pixel(Rgb8Image& sheet, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return;
  const size_t at = (static_cast<size_t>(y) * sheet.width + static_cast<size_t>(x)) * 3;
  std::fill_n(sheet.pixels.begin() + static_cast<std::ptrdiff_t>(at), 3, kCutLineGrey);
}

void paste_tile(Rgb8Image& sheet, const Rgb8Image& tile, int32_t cell_x, int32_t cell_y) {
  // A negative cell is shifted to 0, not cropped on its left: a tile at -5 still starts with its
  // own column 0.
  const int64_t left = std::max(cell_x, 0);
  const int64_t top = std::max(cell_y, 0);
  if (left >= sheet.width || top >= sheet.height) return;
  const int64_t columns = std::min<int64_t>(tile.width, sheet.width - left);
  const int64_t rows = std::min<int64_t>(tile.height, sheet.height - top);
  for (int64_t r = 0; r < rows; ++r) {
    const auto from = tile.pixels.begin() + static_cast<std::ptrdiff_t>(r * tile.width * 3);
    const auto to = sheet.pixels.begin() + static_cast<std::ptrdiff_t>(((top + r) * sheet.width + left) * 3);
    std::copy_n(from, columns * 3, to);
  }
}

// The second edge is one past the tile's last pixel, so touching cells share it: 100-pixel tiles
// at 10 and 110 give 10, 110 and 210, with 110 stored once.
std::set<int64_t> cell_edges(const std::vector<int32_t>& starts, uint32_t extent) {
  std::set<int64_t> edges;
  for (const int32_t start : starts) {
    edges.insert(start);
    edges.insert(int64_t{start} + extent);
  }
  return edges;
}

}  // namespace

Rgb8Image compose_id_photo(const Rgba8Image& cutout, const CompositionParams& params) {
  // Passing true rules out the transparent kind, which compose_on_background must not receive.
  const ResolvedBackground background = resolve_background(params.background, true);
  return crop_to_params(compose_on_background(cutout, background, params), params.crop);
}

Rgb8Image resize_tile(Rgb8Image image, uint32_t width, uint32_t height) {
  const uint32_t w = std::max(width, 1u);
  const uint32_t h = std::max(height, 1u);
  // An exact match skips the Lanczos filter, so the pixels stay untouched.
  if (image.width == w && image.height == h) return image;
  return resize_rgb8(image, w, h, ResampleFilter::Lanczos3);
}

uint32_t sheet_dpi(uint32_t dpi) { return std::min(std::max(dpi, 1u), 65535u); }

std::expected<std::vector<uint8_t>, EngineError> encode_tile_jpeg(Rgb8Image image, uint32_t width, uint32_t height,
                                                                  uint32_t quality, uint32_t dpi) {
  const Rgb8Image tile = resize_tile(std::move(image), width, height);
  return encode_jpeg_with_dpi(tile, sheet_dpi(dpi), static_cast<float>(std::min(quality, 100u)));
}

Rgb8Image rotate_counter_clockwise(const Rgb8Image& image) {
  Rgb8Image out{image.height, image.width, std::vector<uint8_t>(image.pixels.size())};
  for (uint32_t r = 0; r < out.height; ++r) {
    for (uint32_t c = 0; c < out.width; ++c) {
      // Output row r reads source column width - 1 - r, so in an image 3 wide the top-right pixel
      // (column 2, row 0) lands at the top left.
      const size_t from = (size_t{c} * image.width + (image.width - 1 - r)) * 3;
      std::copy_n(&image.pixels[from], 3, &out.pixels[(size_t{r} * out.width + c) * 3]);
    }
  }
  return out;
}

Rgb8Image render_print_sheet(const Rgb8Image& tile, const SheetLayout& layout) {
  const uint32_t width = std::max(layout.paper_width, 1u);
  const uint32_t height = std::max(layout.paper_height, 1u);
  Rgb8Image sheet{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 255)};
  const size_t count = std::min(layout.cell_xs.size(), layout.cell_ys.size());
  for (size_t i = 0; i < count; ++i) paste_tile(sheet, tile, layout.cell_xs[i], layout.cell_ys[i]);
  if (!layout.crop_lines) return sheet;
  for (const int64_t x : cell_edges(layout.cell_xs, tile.width)) {
    for (int64_t y = 0; y <= height; ++y) put_pixel(sheet, x, y);
  }
  for (const int64_t y : cell_edges(layout.cell_ys, tile.height)) {
    for (int64_t x = 0; x <= width; ++x) put_pixel(sheet, x, y);
  }
  return sheet;
}

}  // namespace engine
