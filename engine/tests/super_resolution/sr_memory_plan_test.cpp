/*
 * Tables of inputs and expected answers for the figures that steer the band pipeline: rows per
 * band, the order of tile sizes to try, which error texts count as lack of memory, and whether a
 * buffer fits. These are plain functions, so no model is loaded. In several of them a memory
 * figure of 0 stands for "unknown" and not for "none".
 */
#include "super_resolution/sr_memory_plan.h"

#include <gtest/gtest.h>

#include "super_resolution/sr_test_support.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {


struct BandCase {
  uint64_t available;
  uint32_t width;
  uint32_t scale;
  uint32_t rows;
};

// 12 % of 2 GiB is about 257.7 million bytes, which gives 167 rows here. The results stop at 128
// and 512. Zero memory gives 195 rows while 1 byte gives 128, so the two must not be treated
// alike; zero width must not divide.
TEST(SrBandHeight, FollowsTwelvePercentOfTheAvailableMemoryWithinItsBounds) {
  const std::vector<BandCase> cases = {
      {2 * testing::kGiB, 6000, 4, 167},  {16 * testing::kGiB, 6000, 4, 512}, {0, 4000, 4, 195},
      {1, 6000, 2, 128},         {16 * testing::kGiB, 0, 2, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sr_band_height(c.available, c.width, c.scale), c.rows)
        << c.available << " bytes, width " << c.width << " x" << c.scale;
  }
}

struct TileListCase {
  uint32_t scale;
  uint64_t available;
  std::array<uint32_t, 10> sizes;
};

// Sizes within the budget come first, largest to smallest, then the ones above it in the same
// order. At 1 GiB and ×4 that is 512, 384, 256, then 2048 down to 640. The large ones stay as a
// last resort.
TEST(SrTileSizes, PutTheSizesThatFitTheBudgetFirstAndKeepAllTen) {
  const std::vector<TileListCase> cases = {
      // 30 % of these reach the 2,000,000,000-byte cap.
      {4, 7'000'000'000, {1536, 1280, 1024, 896, 768, 640, 512, 384, 256, 2048}},
      {2, 7'000'000'000, {2048, 1536, 1280, 1024, 896, 768, 640, 512, 384, 256}},
      {4, testing::kGiB, {512, 384, 256, 2048, 1536, 1280, 1024, 896, 768, 640}},
      // Unknown memory counts as 800,000,000 bytes of budget.
      {4, 0, {896, 768, 640, 512, 384, 256, 2048, 1536, 1280, 1024}},
      // Below the lowest budget 256 still fits.
      {4, 1, {256, 2048, 1536, 1280, 1024, 896, 768, 640, 512, 384}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sr_tile_sizes_for_memory(c.scale, c.available), c.sizes) << "x" << c.scale << " at " << c.available;
  }
}

// A match makes the pipeline retry with other tile sizes, so a stray "oom" inside "zoom" or
// "bloom" would delay a real failure. Case is ignored, and an underscore counts as part of the
// word, while "=" and ":" end it.
TEST(SrOutOfMemory, CountsMemoryPhrasesAndOomOnlyAsAWordOfItsOwn) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=super_resolution] x|detail=y", true},
      {"CUDA OOM while running", true},
      {"Failed to allocate memory for requested buffer", true},
      {"Allocation failed", true},
      {"not enough memory", true},
      {"std::bad_alloc: memory allocation", true},
      {"RESOURCE EXHAUSTED", true},
      {"DML: could not allocate heap", true},
      {"DirectML ran short of memory", true},
      {"Out Of Memory", true},
      {"no room left in the queue", false},
      {"zoom factor unsupported", false},
      {"cannot open /home/bloom/photos/a.jpg", false},
      {"oom_killer_disabled", false},
      {"shape mismatch", false},
  };
  for (const auto& [text, memory] : cases) EXPECT_EQ(is_out_of_memory_error(text), memory) << text;
}

TEST(SrBufferCheck, RefusesWhatCannotFitOrOverflowsBeforeAllocating) {
  EXPECT_TRUE(check_buffer_fits("输出图像", 1000, 0));
  EXPECT_TRUE(check_buffer_fits("输出图像", 1000, 1000));
  const auto too_large = check_buffer_fits("输出图像", 3 * testing::kGiB, 2 * testing::kGiB);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, "内存不足：超分输出图像需要 3072 MB，可用 2048 MB");
  // A need of 0 bytes is how sr_output_bytes reports an overflow, so it is refused and not taken
  // as an empty buffer.
  const auto overflow = check_buffer_fits("输出图像", 0, 2 * testing::kGiB);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().message, "超分输出图像尺寸溢出，图片过大");

  EXPECT_EQ(sr_output_bytes(3000, 2000, 4), uint64_t{12000} * 8000 * 3);
  // 0x80000000 × 2 is 2^32, one more than a 32-bit side can hold.
  EXPECT_EQ(sr_output_bytes(0x80000000u, 1, 2), 0u) << "a side past 32 bits";
  EXPECT_EQ(sr_output_bytes(0xFFFFFFFFu, 0xFFFFFFFFu, 1), 0u) << "a product past 64 bits";
}

}  // namespace
}  // namespace engine
