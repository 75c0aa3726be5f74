// The base size of a long jigsaw and its reduction until the canvas fits the JPEG encoder.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "bridge/records/image_tools.h"
#include "long_jigsaw/jigsaw_layout.h"
#include "runtime/engine_error.h"

namespace engine {

// The canvas side across the stacking direction: target_base when given, else the first item's width
// (vertical) or height (horizontal), its size measured when the item lacks it; 0 becomes 1.
// Errors: the size reader's, for the first item.
std::expected<uint32_t, EngineError> jigsaw_base_size(std::span<const bridge::LongJigsawExportItem> items,
                                                      bool vertical, std::optional<uint32_t> target_base);

struct FittedJigsawLayout {
  JigsawLayout layout;
  uint32_t base = 0;    // the base the layout was planned with
  bool shrunk = false;  // whether it is smaller than the requested base
};

// Plans the layout at `base`; when its long side passes max_side, first scales the base down in
// proportion, then lowers it by one pixel at a time. Errors: the layout's, and
// "长图尺寸 {w}x{h} 超过 TurboJPEG 上限 {max_side}，请减少照片数量或缩小尺寸" when even a base of 1 is too long.
std::expected<FittedJigsawLayout, EngineError> fit_jigsaw_layout(std::span<const bridge::LongJigsawExportItem> items,
                                                                 bool vertical, uint32_t base, float border,
                                                                 float spacing, uint32_t max_side);

}  // namespace engine
