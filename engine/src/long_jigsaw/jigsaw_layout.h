// The layout of a long jigsaw image: tiles stacked along one axis with a margin and gaps.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"

namespace engine {

struct JigsawTileSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const JigsawTileSize&) const = default;
};

struct JigsawLayout {
  std::vector<JigsawTileSize> tiles;  // one per item, in item order
  uint32_t margin = 0;
  uint32_t gap = 0;
  uint32_t inner = 0;
  uint32_t canvas_width = 0;
  uint32_t canvas_height = 0;
};

// base: the canvas side across the stacking direction; margin_value and gap_value: percentages of it
// (scaled by 0.2). Items without both sizes are measured with read_image_dimensions, whose error ends
// the layout.
std::expected<JigsawLayout, EngineError> load_jigsaw_tiles(std::span<const bridge::LongJigsawExportItem> items,
                                                           bool vertical, uint32_t base, float margin_value,
                                                           float gap_value);

}  // namespace engine
