#include "super_resolution/sr_x4_blocks.h"

#include <tbb/parallel_pipeline.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "models/registry/gpu_recovery.h"
#include "super_resolution/sr_tile_inference.h"

namespace engine {
namespace {

constexpr uint32_t kBlock = 64;
constexpr uint32_t kBlockOverlap = 16;
constexpr uint32_t kBlockRamp = 64;
// Blocks in flight: one in the model, one being added, one ready.
constexpr size_t kBlocksInFlight = 3;

// A block's enlargement (the model's output, of which the top-left 4·width × 4·height counts) and where it goes.
struct EnlargedBlock {
  TilePlacement placement;
  SrModelOutput output;
};

std::vector<TilePlacement> block_placements(uint32_t w, uint32_t h) {
  std::vector<TilePlacement> blocks;
  for (uint32_t by : tile_starts(h, kBlock, kBlockOverlap)) {
    for (uint32_t bx : tile_starts(w, kBlock, kBlockOverlap)) {
      const uint32_t bw = std::min(std::max(w - bx, 1u), kBlock);
      const uint32_t bh = std::min(std::max(h - by, 1u), kBlock);
      blocks.push_back({bx, by, bw, bh, w, h});
    }
  }
  return blocks;
}

// The block cut from the tile (edge blocks padded to the model's size), through the model.
std::expected<std::shared_ptr<EnlargedBlock>, EngineError> enlarge_block(SessionSlotCell& slot, const Rgb8Image& tile,
                                                                         const TilePlacement& at) {
  Rgb8Image block = copy_rgb_region(tile, at.x, at.y, at.width, at.height);
  if (at.width < kBlock || at.height < kBlock) {
    block = pad_rgb_replicate_edge(block, kBlock - at.width, kBlock - at.height);
  }
  auto output = run_with_gpu_recovery(kSuperResolutionModelId,
                                      [&] { return sr_run_model_output(slot, block, 4 * kBlock, 4 * kBlock); });
  if (!output) return std::unexpected(std::move(output.error()));
  return std::make_shared<EnlargedBlock>(EnlargedBlock{at, std::move(*output)});
}

// The block's values as bytes (the ones tensor_to_rgb gives), row by row through a scratch row, added into
// the planes.
void add_block(AccumulationPlanes& planes, const EnlargedBlock& block) {
  const TilePlacement& at = block.placement;
  const SrModelOutput& output = block.output;
  const uint32_t width = 4 * at.width;
  const uint32_t height = 4 * at.height;
  const FeatherRamps ramps(width, height, kBlockRamp, at);
  std::vector<float> scratch(size_t{width} * 3);
  const SourceRow source{scratch.data(), scratch.data() + width, scratch.data() + 2 * width};
  for (uint32_t y = 0; y < height; ++y) {
    for (size_t c = 0; c < 3; ++c) {
      const float* values = output.values.data() + c * output.layout.plane_stride + y * output.layout.row_stride;
      unit_byte_values(values, scratch.data() + c * width, width);
    }
    add_feathered_row(accumulation_row(planes, 4 * at.x, 4 * at.y + y), source, ramps.horizontal.data(),
                      ramps.vertical(y), width);
  }
}

}  // namespace

std::expected<Rgb8Image, EngineError> upscale_x4_in_blocks(SessionSlotCell& slot, const Rgb8Image& tile,
                                                          AccumulationPlanes& planes) {
  planes.reset(4 * tile.width, 4 * tile.height);
  const std::vector<TilePlacement> blocks = block_placements(tile.width, tile.height);
  std::optional<EngineError> failure;
  size_t next = 0;
  // Both stages keep the block order, so every pixel sums its blocks in the same order as one after another.
  tbb::parallel_pipeline(
      kBlocksInFlight,
      tbb::make_filter<void, std::shared_ptr<EnlargedBlock>>(
          tbb::filter_mode::serial_in_order,
          [&](tbb::flow_control& control) -> std::shared_ptr<EnlargedBlock> {
            if (next == blocks.size()) {
              control.stop();
              return nullptr;
            }
            auto enlarged = enlarge_block(slot, tile, blocks[next++]);
            if (enlarged) return std::move(*enlarged);
            failure = std::move(enlarged.error());
            control.stop();
            return nullptr;
          }) &
          tbb::make_filter<std::shared_ptr<EnlargedBlock>, void>(
              tbb::filter_mode::serial_in_order,
              [&](const std::shared_ptr<EnlargedBlock>& block) { add_block(planes, *block); }));
  if (failure) return std::unexpected(std::move(*failure));
  return finalize_acc_to_rgb(planes);
}

}  // namespace engine
