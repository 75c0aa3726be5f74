/*
 * Drives upscale_in_bands with a photo, a tile upscaler, an available-memory reader and optional
 * progress and row sinks, then compares the enlargement with a known picture. The memory figure
 * decides how the photo is cut into bands and tiles, so small figures force joins and large ones
 * give a single tile. Some tests run a loaded model through the fixture, others replace it with
 * lambdas that fail or change brightness. The fixture's run count shows how far the pipeline got
 * before it ended. The feathered join of ×4 blocks and the cross-fade of bands are also checked on
 * their own.
 */
#include "super_resolution/sr_band_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "models/registry/loaded_models.h"
#include "super_resolution/sr_test_support.h"
#include "super_resolution/sr_tile_inference.h"
#include "super_resolution/sr_tiling.h"
#include "support/log_capture.h"

namespace engine {
namespace {


// Holds the counters that the upscaler lambdas write through `this` or by reference. A replacement
// upscaler has to raise runs_ itself; tiles_ gets a width only from model_upscaler.
class SrBandPipelineTest : public testing::ModelRuntimeTest {
 protected:
  // The loaded model's tile runs, counted.
  TileUpscaler model_upscaler(uint32_t scale) {
    // The model is looked up at each run, so the one loaded for the current case is used. The
    // width is noted before the run, which puts a tile in tiles_ even if its inference fails.
    return [this, scale](const Rgb8Image& tile) {
      ++runs_;
      tiles_.push_back(tile.width);
      const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
      return sr_upscale_block(*model, tile, scale);
    };
  }
  static AvailableMemoryReader fixed_memory(uint64_t bytes) {
    // A constant figure keeps band height and tile sizes the same from run to run, which the exact
    // counts in these tests rely on.
    return [bytes] { return bytes; };
  }

  int runs_ = 0;
  std::vector<uint32_t> tiles_;
};

// One photo to enlarge with the memory that decides its cutting.
struct PhotoCase {
  uint32_t scale, width, height;
  uint64_t available;  // small figures force several bands and tiles
};

TEST_F(SrBandPipelineTest, TheWholeEnlargedPhotoIsThePixelReplication) {
  const std::vector<PhotoCase> cases = {
      {2, 1, 1, 16 * testing::kGiB},   {4, 1, 1, 16 * testing::kGiB},  {2, 63, 65, 16 * testing::kGiB},
      {4, 63, 65, 16 * testing::kGiB},
      // Bands of 128 rows (starts 0, 96, 172) and tiles of 256 (starts 0, 224, 344).
      {2, 600, 300, 20'000'000}, {4, 300, 300, 40'000'000},
  };
  for (const auto& c : cases) {
    // The loaded model has to match the scale passed on below, so it is switched before each
    // photo.
    c.scale == 2 ? testing::load_x2_model() : testing::load_x4_model();
    const Rgb8Image photo = testing::varied_rgb8(c.width, c.height);
    const auto enlarged = upscale_in_bands(photo, c.scale, {model_upscaler(c.scale), fixed_memory(c.available), {}, {}, {}});
    ASSERT_TRUE(enlarged) << enlarged.error().text();
    // A difference of 1 is allowed because float results are truncated to bytes, which can lose
    // one step.
    EXPECT_TRUE(testing::same_picture(*enlarged, testing::pixel_replication(photo, c.scale), 1))
        << "x" << c.scale << " " << c.width << "x" << c.height;
  }
  // The four photos at 16 GiB take one run each. The 600-wide one has three bands of three tiles;
  // the 300-wide one has three bands of two, starting at 0 and 44. That makes 4 + 9 + 6 = 19.
  EXPECT_EQ(runs_, 4 + 3 * 3 + 3 * 2) << "the small figures split the last photos into bands of several tiles";
}

// Rebuilds the join by hand from single block runs and asks for identical bytes. Width 150 gives
// block starts 0, 48 and 86, height 110 gives 0 and 46, so six blocks overlap.
TEST_F(SrBandPipelineTest, X4BlocksThatDisagreeJoinAsTheirFeatheredMeanInBlockOrder) {
  testing::load_super_resolution_model("variants/x4_position_ramp.onnx", "real_esrgan/RealESRGAN_x4.onnx");
  const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
  struct TileCase {
    uint32_t width, height;
  };
  // Several rows and columns of blocks with padded edge blocks; one block; a tile narrower than a block.
  for (const TileCase c : {TileCase{150, 110}, TileCase{64, 64}, TileCase{20, 90}}) {
    const Rgb8Image tile = testing::varied_rgb8(c.width, c.height);
    const auto joined = sr_upscale_block(*model, tile, 4);
    ASSERT_TRUE(joined) << joined.error().text();
    // One block after another, each enlarged on its own and added with the same ramps.
    AccumulationPlanes planes(4 * c.width, 4 * c.height);
    // Rows outside, columns inside: the weighted sums are floats, so another order could round
    // differently and break the comparison at tolerance 0.
    for (uint32_t by : tile_starts(c.height, 64, 16)) {
      for (uint32_t bx : tile_starts(c.width, 64, 16)) {
        const uint32_t bw = std::min(c.width - bx, 64u);
        const uint32_t bh = std::min(c.height - by, 64u);
        // The model gets a 64 × 64 block. A 20-wide tile is filled up with 44 copies of its last
        // column, and bw and bh tell the inference which part to keep.
        const Rgb8Image block = pad_rgb_replicate_edge(copy_rgb_region(tile, bx, by, bw, bh), 64 - bw, 64 - bh);
        const auto enlarged = sr_infer_tile(*model->slot, block, bw, bh, 4);
        ASSERT_TRUE(enlarged) << enlarged.error().text();
        // Positions and the ramp are in enlarged pixels, so the 16 shared pixels become 64. The
        // last argument stays in source pixels and tells which sides face a neighbour.
        accumulate_feathered_tile(planes, *enlarged, 4 * bx, 4 * by, 64, {bx, by, bw, bh, c.width, c.height});
      }
    }
    // A single block has nothing to join, so its own enlargement is expected, with no weighting
    // and dividing in between.
    const Rgb8Image expected = c.width == 64 && c.height == 64 ? *sr_infer_tile(*model->slot, tile, 64, 64, 4)
                                                               : finalize_acc_to_rgb(planes);
    EXPECT_TRUE(testing::same_picture(*joined, expected, 0)) << c.width << "x" << c.height;
    EXPECT_FALSE(testing::same_picture(*joined, testing::pixel_replication(tile, 4), 2))
        << "the blocks must disagree for the join to show";
  }
}

TEST_F(SrBandPipelineTest, AnAllocationFailureRestartsTheBandWithTheNextSizeAndItsTileCount) {
  testing::load_x2_model();
  testing::LogCapture log;
  // 250 MB: the ×2 list starts 512, 384, 256; the second 512 tile runs out of memory.
  const TileUpscaler model = model_upscaler(2);
  const TileUpscaler failing_once = [&](const Rgb8Image& tile) -> std::expected<Rgb8Image, EngineError> {
    // The failing call raises runs_ as well, so the condition holds for one call only and the
    // retry goes through to the model.
    if (runs_ == 1) {
      ++runs_;
      return std::unexpected(EngineError{"[AI_ENGINE_INFERENCE_FAILED:cause=oom] x|detail=Failed to allocate memory", {}});
    }
    return model(tile);
  };
  std::vector<std::string> messages;
  const SrProgress progress = [&](std::string_view message, double fraction) {
    messages.emplace_back(message);
    // The bands stay at or below 0.95, which leaves room for the job's later report of saving at
    // 0.96.
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, 0.95);
  };
  const Rgb8Image photo = testing::varied_rgb8(600, 300);
  const auto enlarged = upscale_in_bands(photo, 2, {failing_once, fixed_memory(250'000'000), progress, {}, {}});
  ASSERT_TRUE(enlarged) << enlarged.error().text();
  EXPECT_TRUE(testing::same_picture(*enlarged, testing::pixel_replication(photo, 2), 1));
  EXPECT_EQ(messages, (std::vector<std::string>{"正在超分", "超分中 1/2", "超分中 1/2", "超分中 2/2", "正在合成图像"}));
  // At 512 the 600 columns need starts 0 and 88, and the second run fails before it reaches the
  // model, so 512 appears once. The band then starts over at 384 with starts 0 and 216.
  EXPECT_EQ(tiles_, (std::vector<uint32_t>{512, 384, 384}));
  EXPECT_EQ(log.lines_containing("条带 tile_lr=512 OOM，尝试更小分块").size(), 1u);
}

// The message holds no memory phrase, so no smaller tile size is tried and one run is all there
// is.
TEST_F(SrBandPipelineTest, AFailureOtherThanMemoryEndsTheJobAtOnce) {
  const TileUpscaler broken = [&](const Rgb8Image&) -> std::expected<Rgb8Image, EngineError> {
    ++runs_;
    return std::unexpected(EngineError{"超分输出须为 NCHW 1×3×H×W，实际 [3, 2, 2]", {}});
  };
  const auto enlarged = upscale_in_bands(testing::varied_rgb8(40, 40), 2, {broken, fixed_memory(16 * testing::kGiB), {}, {}, {}});
  ASSERT_FALSE(enlarged);
  EXPECT_EQ(enlarged.error().message, "超分输出须为 NCHW 1×3×H×W，实际 [3, 2, 2]");
  EXPECT_EQ(runs_, 1);
}

// The 40 × 40 photo is smaller than any of the ten tile sizes, so each size makes one 40-wide run.
// Ten runs show that the whole list was tried.
TEST_F(SrBandPipelineTest, WhenEverySizeRunsOutOfMemoryTheLastFailureEndsTheJob) {
  const TileUpscaler exhausted = [&](const Rgb8Image& tile) -> std::expected<Rgb8Image, EngineError> {
    ++runs_;
    return std::unexpected(EngineError{"out of memory at " + std::to_string(tile.width), {}});
  };
  const auto enlarged = upscale_in_bands(testing::varied_rgb8(40, 40), 2, {exhausted, fixed_memory(16 * testing::kGiB), {}, {}, {}});
  ASSERT_FALSE(enlarged);
  EXPECT_EQ(enlarged.error().message, "out of memory at 40");
  EXPECT_EQ(runs_, 10);
}

TEST_F(SrBandPipelineTest, RefusesAnOutputTheAvailableMemoryCannotHoldBeforeAnyTileRuns) {
  const TileUpscaler counting = [&](const Rgb8Image& tile) -> std::expected<Rgb8Image, EngineError> {
    ++runs_;
    return testing::pixel_replication(tile, 4);
  };
  // 1000 × 1000 at ×4 needs 48,000,000 bytes of output.
  const auto enlarged = upscale_in_bands(testing::varied_rgb8(1000, 1000), 4, {counting, fixed_memory(40'000'000), {}, {}, {}});
  ASSERT_FALSE(enlarged);
  // The figures are whole mebibytes, rounded down: 48,000,000 / 1,048,576 is 45.8 and 40,000,000 /
  // 1,048,576 is 38.1.
  EXPECT_EQ(enlarged.error().message, "内存不足：超分输出图像需要 45 MB，可用 38 MB");
  EXPECT_EQ(runs_, 0);
}

TEST_F(SrBandPipelineTest, RowsAreHandedOnOnlyOnceTheNextBandHasFadedIn) {
  // Every tile run brighter than the one before, so bands disagree and their fades change the rows they share.
  const TileUpscaler brighter_each_run = [&](const Rgb8Image& tile) -> std::expected<Rgb8Image, EngineError> {
    Rgb8Image enlarged = testing::pixel_replication(tile, 2);
    // Halving first leaves headroom: the ninth run adds 80 to at most 127, so no clamping hides
    // the difference between runs.
    for (uint8_t& value : enlarged.pixels) value = static_cast<uint8_t>(std::min(value / 2 + 10 * runs_, 255));
    ++runs_;
    return enlarged;
  };
  std::vector<uint8_t> handed;
  int hand_overs = 0;
  const SrRowsSink keep = [&](const uint8_t* rows, uint32_t count) -> std::expected<void, EngineError> {
    ++hand_overs;
    // A row is 600 × 2 pixels of 3 bytes. The bytes are copied at once, so a later change to the
    // output would show against what was handed on.
    handed.insert(handed.end(), rows, rows + size_t{count} * 1200 * 3);
    return {};
  };
  // Bands of 128 rows starting at 0, 96 and 172.
  const Rgb8Image photo = testing::varied_rgb8(600, 300);
  const auto enlarged = upscale_in_bands(photo, 2, {brighter_each_run, fixed_memory(20'000'000), {}, {}, keep});
  ASSERT_TRUE(enlarged) << enlarged.error().text();
  EXPECT_EQ(hand_overs, 3);
  ASSERT_EQ(handed.size(), enlarged->pixels.size());
  EXPECT_TRUE(handed == enlarged->pixels) << "a row was handed on before a later band changed it";
}

TEST_F(SrBandPipelineTest, AFailureToTakeRowsEndsTheBands) {
  testing::load_x2_model();
  const SrRowsSink full_disk = [](const uint8_t*, uint32_t) -> std::expected<void, EngineError> {
    return std::unexpected(EngineError{"磁盘已满", {}});
  };
  const Rgb8Image photo = testing::varied_rgb8(600, 300);
  const auto enlarged = upscale_in_bands(photo, 2, {model_upscaler(2), fixed_memory(20'000'000), {}, {}, full_disk});
  ASSERT_FALSE(enlarged);
  EXPECT_EQ(enlarged.error().message, "磁盘已满");
  // The whole photo would take nine runs. Six are two full bands, so the third one never starts.
  EXPECT_EQ(runs_, 6) << "the failure of the first band's rows is seen after the second band";
}

TEST_F(SrBandPipelineTest, BandsCrossFadeOverTheRowsTheyShare) {
  Rgb8Image output{1, 8, std::vector<uint8_t>(24, 0)};
  // The first band is copied without a fade; fading it in would mix its top rows with the zeros of
  // the empty output.
  blend_band_into_output(output, Rgb8Image{1, 6, std::vector<uint8_t>(18, 200)}, 0, 1, 4, true);
  blend_band_into_output(output, Rgb8Image{1, 6, std::vector<uint8_t>(18, 100)}, 2, 1, 4, false);
  // Rows 2 to 5 are shared and the second band weighs 1/4, 2/4, 3/4 and 1 there. Row 2 is 200 ×
  // 3/4 + 100 × 1/4 = 175.
  const std::vector<uint8_t> column = {200, 200, 175, 150, 125, 100, 100, 100};
  for (uint32_t y = 0; y < 8; ++y) EXPECT_EQ(output.pixels[y * 3], column[y]) << "row " << y;
}

}  // namespace
}  // namespace engine
