// The number rules of the compression searches: sides, probe, size estimate, the 90 % rule.
#include "compression/side_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {
namespace {

using Sides = std::vector<uint32_t>;

// The estimate is the long side × √(target / input), tried at 108, 100, 92 and 84 %. For 900,000
// of 1,000,000 bytes it is 948.7: 1024.6 is cut to the image's 1000, then come 949, 873 and 797.
// Values that become equal after clamping appear once, so a tiny target leaves only 104 (96 ×
// 1.08) and 96.
TEST(CompressSidePlan, VolumeStage1SidesSurroundTheEstimate) {
  const struct {
    const char* name;
    uint32_t long_side;
    uint64_t target;
    uint64_t input;
    Sides sides;
  } cases[] = {
      {"quarter of the bytes halves the side", 4000, 1'000'000, 4'000'000, {2160, 2000, 1840, 1680}},
      {"the larger guesses stop at the image", 1000, 900'000, 1'000'000, {1000, 949, 873, 797}},
      {"a tiny target stops at 96", 4000, 1, 4'000'000, {104, 96}},
      {"an image below 96 keeps its side", 80, 100, 10'000, {80}},
      {"an unknown input size starts at the image side", 500, 100, 0, {500, 460, 420}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(volume_stage1_sides(c.long_side, c.target, c.input), c.sides);
  }
}

// The rows fit quality = round(60 + 35r) with r = target / input held between 0.01 and 1, and side
// = long side × √r. At r = 0.01 the side is 4000 × 0.1 = 400, and the computed quality of 60 is
// raised to 70. An input size of 0 is taken as 1 byte, so r stops at 1 and the image keeps its
// full side with quality 95.
TEST(CompressSidePlan, VolumeProbeFollowsTheSizeRatio) {
  const struct {
    const char* name;
    uint32_t long_side;
    uint64_t target;
    uint64_t input;
    VolumeProbe probe;
  } cases[] = {
      // q0 = round(68.75) = 69, raised to 70.
      {"a quarter: 2000 px, 70, 4:2:0", 4000, 1'000'000, 4'000'000, {2000, 70, kSubsamp420}},
      // r = 0.75: q0 = round(86.25), side round(4000 × √0.75) = 3464.
      {"three quarters: 4:2:2", 4000, 3'000'000, 4'000'000, {3464, 86, kSubsamp422}},
      {"just over 0.55 is 4:2:2", 1000, 5'501, 10'000, {742, 79, kSubsamp422}},
      {"0.55 itself is 4:2:0", 1000, 5'500, 10'000, {742, 79, kSubsamp420}},
      {"the ratio stops at 0.01", 4000, 1, 4'000'000, {400, 70, kSubsamp420}},
      {"an unknown input size counts as 1 byte", 500, 1000, 0, {500, 95, kSubsamp422}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VolumeProbe probe = volume_probe(c.long_side, c.target, c.input);
    EXPECT_EQ(probe.side, c.probe.side);
    EXPECT_EQ(probe.quality, c.probe.quality);
    EXPECT_EQ(probe.subsampling, c.probe.subsampling);
  }
}

// Without a fit the chain is the probe side × 1.15 and × 1.30, then the image side; 1100 × 1.15 =
// 1265 already passes 1200, so only 1200 is left. With a fit the probe side plays no part: from
// 3000 the steps are 3450, 3968 and then 4000 in place of 4562. At most four steps are taken,
// which is why the chain from 2000 stops at 3498, short of the image.
TEST(CompressSidePlan, VolumeStage2ClimbsFromTheBestFitOrAboveTheProbe) {
  const struct {
    const char* name;
    uint32_t long_side;
    uint32_t probe_side;
    std::optional<uint32_t> best_fit;
    Sides sides;
  } cases[] = {
      {"nothing fitted: above the probe, then the image", 4000, 1000, std::nullopt, {1150, 1300, 4000}},
      {"nothing fitted near the top", 1200, 1100, std::nullopt, {1200}},
      {"four steps of 15 %", 4000, 2000, 2000, {2300, 2645, 3042, 3498}},
      {"a step reaching the image ends the chain", 4000, 2000, 3000, {3450, 3968, 4000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(volume_stage2_sides(c.long_side, c.probe_side, c.best_fit), c.sides);
  }
}

TEST(CompressSidePlan, SizeModeSidesShrinkByEightPercentToTheFloor) {
  const struct {
    const char* name;
    uint32_t long_side;
    uint32_t min_side;
    Sides sides;
  } cases[] = {
      {"down to 64", 100, 0, {100, 92, 85, 78, 72, 66, 64}},
      {"a min side raises the floor", 100, 80, {100, 92, 85, 80}},
      {"an image below the floor is tried alone", 50, 0, {50}},
      {"a min side above the image", 1000, 2000, {1000}},
      {"the floor lands exactly", 72, 66, {72, 66}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(size_mode_sides(c.long_side, c.min_side), c.sides);
  }
}

// The longer side is scaled and the other follows in proportion, at least 1 pixel: 3000 × 2 at max
// side 300 would give a height of 0.2. With no side requested, a target below the input scales by
// √(target / input), here √0.25 = 0.5. Zero stands for "not requested" in these columns.
TEST(CompressSidePlan, PreparedSizeFromTheRequestedSides) {
  const struct {
    const char* name;
    uint32_t width, height, max_side, min_side;
    uint64_t target, input;
    PixelSize size;
  } cases[] = {
      {"max side 1000", 4000, 3000, 1000, 0, 0, 0, {1000, 750}},
      {"a max side above the image keeps it", 4000, 3000, 5000, 0, 0, 0, {4000, 3000}},
      {"a min side above the max side is lowered to it", 4000, 3000, 1000, 3000, 0, 0, {1000, 750}},
      {"a min side alone enlarges", 400, 300, 0, 500, 0, 0, {500, 375}},
      {"portrait", 3000, 4000, 1000, 0, 0, 0, {750, 1000}},
      {"a target a quarter of the input estimates half the side", 4000, 3000, 0, 0, 1'000'000, 4'000'000, {2000, 1500}},
      {"the estimate stops at 128", 4000, 3000, 0, 0, 1, 4'000'000, {128, 96}},
      {"below 128 the image keeps its side", 100, 50, 0, 0, 10, 10'000, {100, 50}},
      {"a target not below the input keeps the image", 4000, 3000, 0, 0, 4'000'000, 4'000'000, {4000, 3000}},
      {"sides stay at least 1", 3000, 2, 300, 0, 0, 0, {300, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prepared_size(c.width, c.height, c.max_side, c.min_side, c.target, c.input), c.size);
  }
}

// Both ends are included. The UINT64_MAX rows guard the arithmetic: in wrapping 64-bit products,
// bytes × 10 would come out one below target × 9 and the equal pair would be refused.
TEST(CompressSidePlan, NearTargetIsNinetyToOneHundredPercent) {
  const struct {
    uint64_t bytes, target;
    bool near;
  } cases[] = {
      {900, 1000, true},
      {1000, 1000, true},
      {899, 1000, false},
      {1001, 1000, false},
      {0, 0, true},
      {UINT64_MAX, UINT64_MAX, true},
      {UINT64_MAX / 2, UINT64_MAX, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(near_target(c.bytes, c.target), c.near) << c.bytes << " of " << c.target;
  }
}

// Here the quality alone decides. The volume probe goes by the byte ratio instead and can pair
// 4:2:2 with quality 79, so the two rules cannot be swapped.
TEST(CompressSidePlan, SizeModeSamplingSwitchesAtQuality95) {
  EXPECT_EQ(size_mode_subsampling(1), kSubsamp420);
  EXPECT_EQ(size_mode_subsampling(94), kSubsamp420);
  EXPECT_EQ(size_mode_subsampling(95), kSubsamp422);
  EXPECT_EQ(size_mode_subsampling(100), kSubsamp422);
}

}  // namespace
}  // namespace engine::compress
