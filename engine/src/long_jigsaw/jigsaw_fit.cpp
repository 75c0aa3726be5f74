/*
 * Picks the base side of a long jigsaw and looks for a smaller one when the planned canvas exceeds
 * the limit. Each trial plans the whole layout again through load_jigsaw_tiles, because margin,
 * gap and tile lengths depend on the base. The result pairs the layout with the base that produced
 * it, so the two cannot drift apart.
 */
#include "long_jigsaw/jigsaw_fit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "image/image_dimensions.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// The side across the stack counts too, so a base above the limit is reduced even when the strip
// itself is short.
uint32_t long_side(const JigsawLayout& layout) { return std::max(layout.canvas_width, layout.canvas_height); }

std::expected<uint32_t, EngineError> first_item_side(const bridge::LongJigsawExportItem& item, bool vertical) {
  // An item with only one of its sizes is measured just like an item with none.
  if (item.width && item.height) return vertical ? *item.width : *item.height;
  auto measured = read_image_dimensions(item.path);
  if (!measured) return std::unexpected(std::move(measured.error()));
  return vertical ? measured->width : measured->height;
}

}  // namespace

std::expected<uint32_t, EngineError> jigsaw_base_size(std::span<const bridge::LongJigsawExportItem> items,
                                                      bool vertical, std::optional<uint32_t> target_base) {
  uint32_t base = 0;
  if (target_base) {
    base = *target_base;
  } else if (!items.empty()) {
    auto side = first_item_side(items.front(), vertical);
    if (!side) return std::unexpected(std::move(side.error()));
    base = *side;
  }
  // An empty list without a target also ends here with 1.
  return std::max(base, 1u);
}

std::expected<FittedJigsawLayout, EngineError> fit_jigsaw_layout(std::span<const bridge::LongJigsawExportItem> items,
                                                                 bool vertical, uint32_t base, float border,
                                                                 float spacing, uint32_t max_side) {
  auto layout = load_jigsaw_tiles(items, vertical, base, border, spacing);
  if (!layout) return std::unexpected(std::move(layout.error()));
  if (long_side(*layout) <= max_side) return FittedJigsawLayout{std::move(*layout), base, false};

  // The proportional guess lands close; single steps only cover what the rounding of tiles adds.
  const double scaled = std::floor(static_cast<double>(base) * max_side / long_side(*layout));
  // A base of 1000 whose long side is 20000 under a limit of 16000 becomes 800. The lower bound of
  // 1 keeps a very long strip from being planned with a base of 0.
  uint32_t reduced = std::max(saturate_cast<uint32_t>(scaled), 1u);
  layout = load_jigsaw_tiles(items, vertical, reduced, border, spacing);
  // Testing the layout first keeps long_side from reading a failed result. Each step measures
  // again the items that lack a size, so the close first guess also saves that work.
  while (layout && long_side(*layout) > max_side && reduced >= 2) {
    --reduced;
    layout = load_jigsaw_tiles(items, vertical, reduced, border, spacing);
  }
  if (!layout) return std::unexpected(std::move(layout.error()));
  if (long_side(*layout) > max_side) {
    return std::unexpected(EngineError{fmt::format("长图尺寸 {}x{} 超过 TurboJPEG 上限 {}，请减少照片数量或缩小尺寸",
                                                   layout->canvas_width, layout->canvas_height, max_side),
                                       {}});
  }
  return FittedJigsawLayout{std::move(*layout), reduced, true};
}

}  // namespace engine
