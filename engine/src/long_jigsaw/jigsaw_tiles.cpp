/*
 * Splits the tiles into batches by pixel area and makes a tile from its photo by opening,
 * mirroring and resizing it.
 */
#include "long_jigsaw/jigsaw_tiles.h"

#include "image/exif/exif_orientation.h"
#include "image/open_image.h"
#include "image/resample.h"

namespace engine {
namespace {

// Both mirrors together are a half turn.
ExifOrientation mirroring(const bridge::LongJigsawExportItem& item) {
  if (item.flip_horizontal) return item.flip_vertical ? ExifOrientation::Rotate180 : ExifOrientation::MirrorHorizontal;
  return item.flip_vertical ? ExifOrientation::MirrorVertical : ExifOrientation::Normal;
}

}  // namespace

size_t jigsaw_tile_batch_end(std::span<const JigsawTileSize> tiles, size_t first, uint64_t budget_pixels) {
  // The first tile is taken without comparing it to the budget, so the result is past `first` and
  // a caller looping over batches advances.
  uint64_t pixels = uint64_t{tiles[first].width} * tiles[first].height;
  size_t end = first + 1;
  for (; end < tiles.size(); ++end) {
    const uint64_t area = uint64_t{tiles[end].width} * tiles[end].height;
    // A sum equal to the budget still fits: with 24,000,000 pixels, two 4000 × 3000 tiles share a
    // batch and a third starts the next.
    if (pixels + area > budget_pixels) break;
    pixels += area;
  }
  return end;
}

std::expected<Rgb8Image, EngineError> load_jigsaw_tile(const bridge::LongJigsawExportItem& item, JigsawTileSize size) {
  auto opened = open_image(item.path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  Rgb8Image photo = to_rgb8(std::move(*opened));
  // An unmirrored photo skips this extra pass over its full-size pixels.
  if (const ExifOrientation mirror = mirroring(item); mirror != ExifOrientation::Normal) {
    photo = apply_orientation(photo, mirror);
  }
  return resize_rgb8(photo, size.width, size.height, ResampleFilter::Triangle);
}

}  // namespace engine
