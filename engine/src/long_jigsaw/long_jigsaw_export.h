// The long jigsaw export: photos stacked top to bottom or side by side on a background, with a border,
// gaps and an optional soft shadow, encoded as one JPEG.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "bridge/records/image_tools.h"
#include "long_jigsaw/jigsaw_tiles.h"
#include "runtime/engine_error.h"

namespace engine {

struct LongJigsawRequest {
  std::vector<bridge::LongJigsawExportItem> items;  // in output order
  bool vertical = true;
  float border = 0;                     // percent of the base, scaled by 0.2
  float spacing = 0;                    // percent of the base, scaled by 0.2
  float shadow = 0;                     // percent; 0 or less draws none
  uint32_t background = 0;              // ARGB, alpha ignored
  std::optional<uint32_t> target_base;  // canvas width when vertical, height when horizontal
  uint8_t quality = 95;
  bool subsample = true;                                // 4:2:2 when on, 4:4:4 when off
  uint64_t tile_batch_pixels = kJigsawTileBatchPixels;  // resized tiles held at once
};

// Called after each tile is merged: tiles merged so far, number of tiles.
using JigsawMergeProgressFn = std::function<void(uint64_t merged, uint64_t total)>;

// The JPEG of the jigsaw. The base shrinks until the canvas fits the JPEG side limit; a canvas that needs
// more than half of available_memory (0: unknown, not checked) is refused. Errors: "没有可导出的图片", those
// of the size reader and of open_image, fit_jigsaw_layout's, jigsaw_shadow_params', the canvas memory
// check's and encode_jpeg_turbo's.
std::expected<std::vector<uint8_t>, EngineError> render_long_jigsaw_jpeg(const LongJigsawRequest& request,
                                                                         const JigsawMergeProgressFn& progress,
                                                                         uint64_t available_memory);

}  // namespace engine
