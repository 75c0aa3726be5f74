/*
 * Pins the memory budget and the three guards built on it, for a single photo, for a print sheet
 * and for a tile. fixed_memory replaces the machine's figures, so the expected byte counts are
 * exact. Each guard compares an estimated peak with the budget, and a refusal begins with a code
 * word followed by the sizes.
 */
#include "portrait_matting/matting_memory.h"

#include <gtest/gtest.h>

#include <limits>

#include "portrait_matting/matting_test_support.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::fixed_memory;
using testing::kMattingGiB;
using testing::kMiB;

struct BudgetCase {
  uint64_t available;
  uint64_t total;
  bool gpu_on;
  uint64_t budget;
};

TEST(MattingMemoryBudget, FollowsTheReserveFractionAndHeadroomRules) {
  // Goes through double and truncates, since the comparison below is exact: 6 GiB × 0.55 gives
  // 3543348019 bytes.
  const uint64_t six_gib_share = static_cast<uint64_t>(static_cast<double>(6 * kMattingGiB) * 0.55);
  // In the 1200 MiB row 800 MiB are held back, leaving 400. The last row is capped by the total: 4
  // GiB × 0.45 is less than 4 GiB × 0.55.
  const BudgetCase cases[] = {
      {6 * kMattingGiB, 16 * kMattingGiB, true, six_gib_share},   // 3.3 GiB: avail × 0.55 is the least cap
      {6 * kMattingGiB, 16 * kMattingGiB, false, six_gib_share},  // the larger reserve still leaves 3.3 GiB
      {0, 0, true, 512 * kMiB},                     // nothing known
      {0, 8 * kMattingGiB, true, static_cast<uint64_t>(static_cast<double>(8 * kMattingGiB) * 0.45)},  // no available figure
      {900 * kMiB, 8 * kMattingGiB, true, 128 * kMiB},     // below reserve + 256 MiB: headroom 100 MiB, at least 128
      {1200 * kMiB, 8 * kMattingGiB, true, 400 * kMiB},    // headroom above the floor
      {4 * kMattingGiB, 4 * kMattingGiB, false, static_cast<uint64_t>(static_cast<double>(4 * kMattingGiB) * 0.45)},
  };
  for (const BudgetCase& c : cases) {
    EXPECT_EQ(matting_memory_budget(c.available, c.total, c.gpu_on), c.budget)
        << c.available << " available of " << c.total << " gpu " << c.gpu_on;
  }
}

TEST(MattingMemoryGuard, AcceptsUpToTheBudgetAndRefusesWithTheCodeWord) {
  const MattingMemory memory = fixed_memory(6 * kMattingGiB, 16 * kMattingGiB, true);
  // 24 million pixels at 56 bytes need 1344000000 bytes, well below the budget of about 3.3 GiB.
  EXPECT_TRUE(check_matting_memory(6000, 4000, memory));
  testing::LogCapture log;
  const auto refused = check_matting_memory(12000, 9000, memory);
  ASSERT_FALSE(refused);
  const uint64_t budget = matting_memory_budget(6 * kMattingGiB, 16 * kMattingGiB, true);
  EXPECT_EQ(refused.error().message,
            fmt::format("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: size=12000x9000 peak_bytes=6048000000 budget_bytes={} "
                        "available_bytes={}",
                        budget, 6 * kMattingGiB));
  // The log gives whole MiB, cut off and not rounded: 6048000000 bytes are 5767.8 MiB.
  EXPECT_TRUE(testing::contains(log, "人像抠图跳过: 12000x9000 预估峰值 5767MB > 安全预算 3379MB (可用 6144MB)"));
}

TEST(MattingMemoryGuard, APeakEqualToTheBudgetPassesAndAnEmptyPhotoIsInvalid) {
  // 512 MiB of budget when nothing is known; 56 bytes a pixel.
  const MattingMemory unknown = fixed_memory(0, 0);
  // The division truncates to 9586980 pixels, which need 536870880 bytes, 32 below the budget. One
  // pixel more needs 536870936 and exceeds it.
  const uint64_t pixels = 512 * kMiB / 56;
  EXPECT_TRUE(check_matting_memory(static_cast<uint32_t>(pixels), 1, unknown));
  EXPECT_FALSE(check_matting_memory(static_cast<uint32_t>(pixels) + 1, 1, unknown));
  EXPECT_EQ(check_matting_memory(0, 300, unknown).error().message, "无效图片尺寸: 0x300");
  EXPECT_EQ(check_matting_memory(300, 0, unknown).error().message, "无效图片尺寸: 300x0");
}

TEST(MattingMemoryGuard, TheSheetGuardRefusesAPhotoTheSingleGuardAccepts) {
  const MattingMemory memory = fixed_memory(6 * kMattingGiB, 16 * kMattingGiB, true);
  ASSERT_TRUE(check_matting_memory(6000, 4000, memory));
  EXPECT_TRUE(check_sheet_memory(6000, 4000, 1795, 1205, memory));
  // The expected peak equals 24000000 × 56 for the photo plus 800000000 × 3 for the paper plus 8
  // MiB, about 200 MB over the budget.
  const auto refused = check_sheet_memory(6000, 4000, 40000, 20000, memory);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with(
      "PORTRAIT_MATTING_INSUFFICIENT_MEMORY: size=6000x4000 paper=40000x20000 peak_bytes=3752388608 "))
      << refused.error().message;
}

TEST(MattingMemoryGuard, TileSizesBeyondTheBudgetOrOverflowingAreRefused) {
  const MattingMemory memory = fixed_memory(6 * kMattingGiB, 16 * kMattingGiB, true);
  const uint32_t kMax = std::numeric_limits<uint32_t>::max();
  struct TileCase {
    uint32_t width, height;
    bool accepted;
  };
  // Unlike a photo, an empty tile is accepted. kMax × kMax almost fills 64 bits, so multiplying by
  // even two bytes a pixel would wrap to a smaller number; kMax × 1 exceeds the budget at a single
  // byte a pixel.
  const TileCase cases[] = {{413, 579, true}, {0, 0, true},        {12000, 12000, true},
                            {20000, 20000, false}, {kMax, kMax, false}, {kMax, 1, false}};
  for (const TileCase& c : cases) {
    const auto checked = check_tile_memory(c.width, c.height, memory);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.width << "x" << c.height;
    if (!checked) {
      EXPECT_TRUE(checked.error().message.starts_with("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: tile="))
          << checked.error().message;
    }
  }
}

}  // namespace
}  // namespace engine
