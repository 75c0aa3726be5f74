// The tiles of a long jigsaw: which are loaded together, and how one is made from its photo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "bridge/records/image_tools.h"
#include "image/rgb8_image.h"
#include "long_jigsaw/jigsaw_layout.h"
#include "runtime/engine_error.h"

namespace engine {

// Resized tiles held at once, in pixels.
inline constexpr uint64_t kJigsawTileBatchPixels = 24'000'000;

// One past the last tile of the batch that starts at `first`: tiles are added while their areas sum to at
// most budget_pixels, and a batch holds at least one tile. `first` must lie before the end.
size_t jigsaw_tile_batch_end(std::span<const JigsawTileSize> tiles, size_t first, uint64_t budget_pixels);

// The photo opened upright, mirrored left to right and then top to bottom as the item asks, and resized
// to exactly the tile's size with the triangle filter. Errors: open_image's.
std::expected<Rgb8Image, EngineError> load_jigsaw_tile(const bridge::LongJigsawExportItem& item, JigsawTileSize size);

}  // namespace engine
