/*
 * Turns a list of items into tile sizes and the canvas size of a strip. Margin and gap come from
 * the base, the margin leaves the inner side that the tiles share, and each tile's length follows
 * from its item's aspect ratio. The length is summed in 64 bits and saturated at the end, so an
 * overlong strip shows a huge side and not a small wrapped one.
 */
#include "long_jigsaw/jigsaw_layout.h"

#include <algorithm>
#include <cmath>

#include "image/image_dimensions.h"

namespace engine {
namespace {

// round(base × value / 100 × 0.2) in f32, half away from zero, negatives and NaN to 0, saturated.
uint32_t percent_of_base(uint32_t base, float value) {
  // A base of 1000 with the value 50 gives 1000 × 50 / 100 × 0.2 = 100 pixels.
  const float px = std::round(static_cast<float>(base) * value / 100.0f * 0.2f);
  if (!(px > 0.0f)) return 0;
  // As a float the literal is 2^32, the first value the cast below could not hold.
  if (px >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(px);
}

std::expected<JigsawTileSize, EngineError> item_size(const bridge::LongJigsawExportItem& item) {
  // Sides of 0 are raised to 1 because load_jigsaw_tiles divides by one of them.
  if (item.width && item.height) return JigsawTileSize{std::max(*item.width, 1u), std::max(*item.height, 1u)};
  auto measured = read_image_dimensions(item.path);
  if (!measured) return std::unexpected(std::move(measured.error()));
  return JigsawTileSize{std::max(measured->width, 1u), std::max(measured->height, 1u)};
}

uint32_t saturate_u32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

}  // namespace

std::expected<JigsawLayout, EngineError> load_jigsaw_tiles(std::span<const bridge::LongJigsawExportItem> items,
                                                           bool vertical, uint32_t base, float margin_value,
                                                           float gap_value) {
  JigsawLayout layout;
  layout.margin = percent_of_base(base, margin_value);
  layout.gap = percent_of_base(base, gap_value);
  // Signed, since the margins may exceed the base: 100 with margins of 60 gives -20, and the inner
  // side becomes 1.
  const int64_t inner = int64_t{base} - 2 * int64_t{layout.margin};
  layout.inner = inner < 1 ? 1u : static_cast<uint32_t>(inner);
  uint64_t length = 2 * uint64_t{layout.margin};
  for (size_t i = 0; i < items.size(); ++i) {
    auto size = item_size(items[i]);
    if (!size) return std::unexpected(std::move(size.error()));
    const uint64_t w = size->width;
    const uint64_t h = size->height;
    const uint64_t inner64 = layout.inner;
    // A 4000 × 3000 item in a vertical strip with inner side 900 gets the height 3000 × 900 / 4000
    // = 675. The division truncates, so the minimum of 1 keeps a very elongated item from
    // vanishing.
    JigsawTileSize tile = vertical ? JigsawTileSize{layout.inner, saturate_u32(std::max<uint64_t>(h * inner64 / w, 1))}
                                   : JigsawTileSize{saturate_u32(std::max<uint64_t>(w * inner64 / h, 1)), layout.inner};
    length += (vertical ? tile.height : tile.width) + (i > 0 ? uint64_t{layout.gap} : 0);
    layout.tiles.push_back(tile);
  }
  const uint32_t canvas_length = saturate_u32(length);
  layout.canvas_width = vertical ? base : canvas_length;
  layout.canvas_height = vertical ? canvas_length : base;
  return layout;
}

}  // namespace engine
