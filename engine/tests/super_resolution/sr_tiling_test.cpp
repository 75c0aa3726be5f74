/*
 * Checks the steps that cut a picture into overlapping windows and put it together again: window
 * starts, edge padding, feathered accumulation and the conversion from float planes to bytes.
 * Those parts run on tiny inputs with results worked out by hand. The fixture tests then send
 * whole tiles through a loaded model, where a mistake in any of the steps shows as a difference
 * from the pixel replication or as an error text.
 */
#include "super_resolution/sr_tiling.h"

#include <gtest/gtest.h>

#include <vector>

#include "super_resolution/sr_test_support.h"
#include "super_resolution/sr_tile_inference.h"
#include "models/registry/loaded_models.h"

namespace engine {
namespace {

struct StartsCase {
  uint32_t total, length, overlap;
  std::vector<uint32_t> starts;
};

// The step is length minus overlap, and the last window is pulled back to end at the axis end. For
// 1000, 512, 32 the step is 480; 480 + 512 = 992 falls short, so 488 follows. At 992 the second
// window ends exactly and no third is added. An overlap of 8 over a length of 4 still advances by
// 1, so the walk ends.
TEST(SrTileStarts, CoverTheAxisWithOverlappingWindowsEndingAtItsEnd) {
  const std::vector<StartsCase> cases = {
      {1000, 512, 32, {0, 480, 488}}, {992, 512, 32, {0, 480}},  {100, 64, 16, {0, 36}},
      {65, 64, 16, {0, 1}},           {480, 128, 32, {0, 96, 192, 288, 352}},
      {0, 64, 16, {}},                {64, 64, 16, {0}},         {10, 4, 8, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tile_starts(c.total, c.length, c.overlap), c.starts) << c.total << " " << c.length << " " << c.overlap;
  }
}

TEST(SrTilePadding, RepeatsTheLastColumnAndRow) {
  const Rgb8Image image = testing::varied_rgb8(3, 2);
  const Rgb8Image padded = pad_rgb_replicate_edge(image, 2, 1);
  ASSERT_EQ(padded.width, 5u);
  ASSERT_EQ(padded.height, 3u);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      for (uint32_t c = 0; c < 3; ++c) {
        // The index is clamped to the last source row and column, so padded columns 3 and 4 repeat
        // column 2 and row 2 repeats row 1.
        EXPECT_EQ(padded.pixels[(y * 5 + x) * 3 + c], image.pixels[(std::min(y, 1u) * 3 + std::min(x, 2u)) * 3 + c]);
      }
    }
  }
}

TEST(SrAccumulation, RampsOnlyTheSidesFacingNeighboursAndNeverDividesByZero) {
  AccumulationPlanes planes(8, 1);
  const Rgb8Image tile{8, 1, std::vector<uint8_t>(24, 100)};
  // A left neighbour only: weights rise 1/4, 2/4, 3/4, then 1.
  accumulate_feathered_tile(planes, tile, 0, 0, 4, {4, 0, 8, 1, 12, 1});
  const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::vector<float>(planes.weight.begin(), planes.weight.end()), expected);
  const Rgb8Image colour = finalize_acc_to_rgb(planes);
  // The ramped pixels come back as 100 because the weighted sum is divided by the same weight: 25
  // / 0.25.
  EXPECT_EQ(colour.pixels, std::vector<uint8_t>(24, 100));
  // Nothing was added here, so the weights are 0 and the pixels come out black.
  const Rgb8Image empty = finalize_acc_to_rgb(AccumulationPlanes(2, 2));
  EXPECT_EQ(empty.pixels, std::vector<uint8_t>(12, 0));
}

TEST(SrTensorToRgb, ClampsAndTruncatesAndReadsByTheGivenStrides) {
  // Two planes' worth of padding per row: a 2 × 1 picture inside 4-wide rows.
  const std::vector<float> values = {1.2f, -0.3f, 9, 9, 0.5f, 0.0f, 9, 9, 1.0f, 0.25f, 9, 9};
  const Rgb8Image image = tensor_to_rgb({2, 1, 4, 4}, values);
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{255, 127, 255, 0, 0, 63}));
}

class SrTileInferenceTest : public testing::ModelRuntimeTest {};

struct TileCase {
  uint32_t scale, width, height;
};

// Blocks, padding and cropping of one tile show as a difference from the replication.
TEST_F(SrTileInferenceTest, EnlargesTilesOfEverySizeToThePixelReplication) {
  // The ×4 sizes lie around the 64-pixel block: 64 is one block, 65 needs starts 0 and 1, and 20 ×
  // 30 is padded up and cropped back. The ×2 ones include odd sides.
  const std::vector<TileCase> cases = {{2, 255, 128}, {2, 1, 1}, {2, 64, 63}, {4, 100, 64}, {4, 65, 65},
                                       {4, 20, 30},   {4, 64, 64}, {4, 1, 1}, {4, 130, 70}};
  for (const auto& c : cases) {
    c.scale == 2 ? testing::load_x2_model() : testing::load_x4_model();
    const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
    ASSERT_TRUE(model);
    const Rgb8Image tile = testing::varied_rgb8(c.width, c.height);
    const auto enlarged = sr_upscale_block(*model, tile, c.scale);
    ASSERT_TRUE(enlarged) << enlarged.error().text();
    EXPECT_TRUE(testing::same_picture(*enlarged, testing::pixel_replication(tile, c.scale), 1))
        << "x" << c.scale << " tile " << c.width << "x" << c.height;
  }
}

// A model file whose output departs from the plain ×2 one, with the text its error must contain.
struct VariantCase {
  const char* file;
  const char* error;  // empty: the enlargement is read correctly
};

TEST_F(SrTileInferenceTest, ChecksTheOutputShapeAndReadsALargerOutputByItsOwnStrides) {
  const std::vector<VariantCase> cases = {
      {"variants/x2_larger.onnx", ""},
      {"variants/x2_three_dim.onnx", "超分输出须为 NCHW 1×3×H×W，实际 [3, 12, 12]"},
      {"variants/x2_smaller.onnx", "超分输出 shape 6x6 小于 infer×scale 12x12"},
      {"variants/x2_integer.onnx", "is not float"},
  };
  // The 5 × 6 tile is run as 6 × 6, which is why the expected texts speak of an output of 12 × 12.
  const Rgb8Image tile = testing::varied_rgb8(5, 6);
  for (const auto& c : cases) {
    testing::load_super_resolution_model(c.file, "real_esrgan/RealESRGAN_x2.onnx");
    const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
    ASSERT_TRUE(model);
    const auto enlarged = sr_upscale_block(*model, tile, 2);
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(enlarged) << enlarged.error().text();
      EXPECT_TRUE(testing::same_picture(*enlarged, testing::pixel_replication(tile, 2), 1)) << c.file;
    } else {
      ASSERT_FALSE(enlarged) << c.file;
      // Only a part is searched for, since the full text may carry more than the phrase in the
      // table.
      EXPECT_NE(enlarged.error().text().find(c.error), std::string::npos) << enlarged.error().text();
    }
  }
}

}  // namespace
}  // namespace engine
