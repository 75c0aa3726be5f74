/*
 * Renders the whole jigsaw in one pass: lay out, check the shadow and the memory, fill the canvas,
 * merge the tiles, encode. Each stage returns its error at once, so no later stage runs on a
 * failed one. The canvas is a single buffer that shadows and tiles modify in item order, which
 * makes that order visible in the result.
 */
#include "long_jigsaw/long_jigsaw_export.h"

#include <chrono>
#include <string>

#include "image/jpeg/jpeg_encode.h"
#include "long_jigsaw/jigsaw_canvas.h"
#include "long_jigsaw/jigsaw_fit.h"
#include "long_jigsaw/jigsaw_shadow_mask.h"
#include "long_jigsaw/jigsaw_tiles.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::common::long_jigsaw_export";
constexpr int32_t kSubsampling422 = 1;
constexpr int32_t kSubsampling444 = 0;

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot distort the measured durations.
long long elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

void log_start(const LongJigsawRequest& r) {
  log_info(kLogModule,
           "[jigsaw-export] start: items={}, mode={}, border={}, spacing={}, shadow={}, target_base={}, quality={}, "
           "subsample={}",
           r.items.size(), r.vertical ? "vertical" : "horizontal", r.border, r.spacing, r.shadow,
           r.target_base ? std::to_string(*r.target_base) : std::string("none"), r.quality, r.subsample);
}

// The base in the result can be smaller than the one read from the items or the request, so later
// steps must take it from the fitted layout.
std::expected<FittedJigsawLayout, EngineError> plan(const LongJigsawRequest& r) {
  auto base = jigsaw_base_size(r.items, r.vertical, r.target_base);
  if (!base) return std::unexpected(std::move(base.error()));
  auto fitted = fit_jigsaw_layout(r.items, r.vertical, *base, r.border, r.spacing, kJpegMaxSide);
  if (fitted && fitted->shrunk) {
    log_warn(kLogModule, "[jigsaw-export] 画布超过 TurboJPEG 上限，base_size 已自动缩小至 {}，canvas={}x{}",
             fitted->base, fitted->layout.canvas_width, fitted->layout.canvas_height);
  }
  return fitted;
}

// Tiles are loaded a batch at a time and pasted in order, each after its shadow; the running position
// moves along the stacking direction from the border.
std::expected<void, EngineError> merge_tiles(Rgb8Image& canvas, const LongJigsawRequest& r, const JigsawLayout& layout,
                                             std::optional<JigsawShadowMasks>& shadows,
                                             const JigsawMergeProgressFn& progress) {
  // Runs parallel to `r.items`: index i must mean the same photo in both.
  const std::vector<JigsawTileSize>& sizes = layout.tiles;
  // Follows the stacking direction only. With margin 20, gap 10 and tiles 300 and 200 high, a
  // vertical jigsaw places them at 20 and 330.
  uint64_t position = layout.margin;
  uint64_t merged = 0;
  // The step is `first = end` at the bottom; it terminates because a batch holds at least one
  // tile.
  for (size_t first = 0; first < sizes.size();) {
    const size_t end = jigsaw_tile_batch_end(sizes, first, r.tile_batch_pixels);
    // Scoped to one round, so these tiles are freed before the next batch loads and peak memory
    // stays near one batch plus the canvas.
    std::vector<Rgb8Image> batch;
    for (size_t i = first; i < end; ++i) {
      auto tile = load_jigsaw_tile(r.items[i], sizes[i]);
      if (!tile) return std::unexpected(std::move(tile.error()));
      batch.push_back(std::move(*tile));
    }
    for (const Rgb8Image& tile : batch) {
      const uint64_t left = r.vertical ? layout.margin : position;
      const uint64_t top = r.vertical ? position : layout.margin;
      // The shadow goes down before its own tile, which then covers the part beneath it. Where a
      // shadow reaches further than the gap, it also darkens the tile pasted before, so swapping
      // these steps or splitting them into two loops changes the picture.
      if (shadows) {
        const JigsawShadowMask& mask = shadows->mask_for(tile.width, tile.height);
        apply_jigsaw_shadow(canvas, mask, static_cast<int64_t>(left), static_cast<int64_t>(top));
      }
      paste_jigsaw_tile(canvas, tile, left, top);
      // Counted after the paste, so the last call reports merged equal to total.
      progress(++merged, sizes.size());
      position += (r.vertical ? tile.height : tile.width) + uint64_t{layout.gap};
    }
    first = end;
  }
  return {};
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> render_long_jigsaw_jpeg(const LongJigsawRequest& request,
                                                                         const JigsawMergeProgressFn& progress,
                                                                         uint64_t available_memory) {
  // Refused before planning, so the layout steps can count on at least one item.
  if (request.items.empty()) return std::unexpected(EngineError{"没有可导出的图片", {}});
  const Clock::time_point call_start = Clock::now();
  log_start(request);
  const Clock::time_point prepare_start = Clock::now();
  auto fitted = plan(request);
  if (!fitted) return std::unexpected(std::move(fitted.error()));
  const JigsawLayout& layout = fitted->layout;
  // Only the side across the stacking direction is logged as image size; the other is shown as 0.
  log_info(kLogModule, "[jigsaw-export] prepare done: elapsed={}ms, image_size={}x{}, canvas={}x{}",
           elapsed_ms(prepare_start), request.vertical ? layout.inner : 0, request.vertical ? 0 : layout.inner,
           layout.canvas_width, layout.canvas_height);

  // Derived from the fitted base, not the requested one, so that the shadow shrinks together with
  // the tiles.
  auto shadow = jigsaw_shadow_params(request.shadow, fitted->base);
  if (!shadow) return std::unexpected(std::move(shadow.error()));
  // Must come before `jigsaw_canvas`, which needs the memory being checked.
  auto memory = check_jigsaw_canvas_memory(layout.canvas_width, layout.canvas_height, available_memory);
  if (!memory) return std::unexpected(std::move(memory.error()));
  Rgb8Image canvas = jigsaw_canvas(layout.canvas_width, layout.canvas_height, request.background);
  std::optional<JigsawShadowMasks> shadows;
  // `shadow` is an optional inside an expected: the error was handled above, and an empty optional
  // leaves `shadows` empty, which makes the merge skip shadows.
  if (*shadow) shadows.emplace(**shadow);

  const Clock::time_point merge_start = Clock::now();
  auto merged = merge_tiles(canvas, request, layout, shadows, progress);
  if (!merged) return std::unexpected(std::move(merged.error()));
  log_info(kLogModule, "[jigsaw-export] merge done: elapsed={}ms, merged={}", elapsed_ms(merge_start),
           layout.tiles.size());

  const Clock::time_point encode_start = Clock::now();
  auto jpeg = encode_jpeg_turbo(canvas, request.subsample ? kSubsampling422 : kSubsampling444,
                                static_cast<float>(request.quality));
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  log_info(kLogModule, "[jigsaw-export] encode done: elapsed={}ms, output={}KB, total={}ms", elapsed_ms(encode_start),
           jpeg->size() / 1024, elapsed_ms(call_start));
  return jpeg;
}

}  // namespace engine
