/*
 * Checks how planes are shrunk by a whole factor for the refill and how the refill is read back at
 * full-size pixel positions. The factor sets the cell size for both directions, so reduction and
 * sampling must use the same one.
 */
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_refill_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(FlawRefillScale, FactorKeepsTheLongerSideWithin1536) {
  struct Case {
    uint32_t width, height, factor;
  };
  // The factor is the longer side over 1536, rounded up: 1537 already needs 2, and 6000 / 1536 ≈
  // 3.9 needs 4.
  for (const Case& c : std::vector<Case>{{1, 1, 1}, {1536, 1536, 1}, {1537, 20, 2}, {20, 3072, 2}, {3073, 10, 3},
                                         {6000, 4000, 4}})
    EXPECT_EQ(flaw_refill_factor(c.width, c.height), c.factor) << c.width << "x" << c.height;
}

TEST(FlawRefillScale, ACellAveragesItsBlockAndIsAHoleWhereAnyOfItIs) {
  // 3 × 2 pixels by 2: cells of 2 × 2 and, at the right edge, 1 × 2.
  const std::vector<float> planes{0.0f, 0.2f, 0.6f,  0.4f, 0.6f, -0.6f,    // red
                                  0.0f, 0.0f, 0.0f,  0.0f, 0.0f, 0.0f,     // green
                                  1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f};   // blue
  const std::vector<float> keep{1.0f, 1.0f, 1.0f, 1.0f, 0.3f, 1.0f};
  const FlawPlanes reduced = reduce_flaw_planes(planes, keep, 3, 2, 2);
  ASSERT_EQ(reduced.width, 2u);
  ASSERT_EQ(reduced.height, 1u);
  EXPECT_FLOAT_EQ(reduced.planes[0], 0.3f);
  EXPECT_FLOAT_EQ(reduced.planes[1], 0.0f);
  EXPECT_FLOAT_EQ(reduced.planes[4], 1.0f);
  // The edge cell divides by its own 2 pixels; dividing by 4 would give −0.5.
  EXPECT_FLOAT_EQ(reduced.planes[5], -1.0f);
  // The first cell takes 0.3, the lowest keep value in its block, not the mean 0.825.
  EXPECT_EQ(reduced.keep, (std::vector<float>{0.3f, 1.0f}));
}

TEST(FlawRefillScale, TheRefillIsReadBilinearlyBetweenCellCentresAndHeldAtTheBorders) {
  // One channel of 2 × 1 cells, 0 and 1, read at 4 × 2 pixels (factor 2): cell centres at x = 0.5 and 2.5.
  const std::vector<float> planes{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  struct Case {
    uint32_t x;
    float value;
  };
  // Pixel x reads cell position (x + 0.5) / 2 − 0.5, so 1 gives 0.25. Pixels 0 and 3 fall at −0.25
  // and 1.25, which are held to the end cells.
  for (const Case& c : std::vector<Case>{{0, 0.0f}, {1, 0.25f}, {2, 0.75f}, {3, 1.0f}}) {
    EXPECT_FLOAT_EQ(sample_flaw_refill(planes, 2, 1, 2, 0, c.x, 0), c.value) << c.x;
    EXPECT_FLOAT_EQ(sample_flaw_refill(planes, 2, 1, 2, 0, c.x, 1), c.value) << c.x;
  }
  // With factor 1 a pixel centre is a cell centre, so the value comes back unblended.
  EXPECT_FLOAT_EQ(sample_flaw_refill(planes, 2, 1, 1, 0, 1, 0), 1.0f);
}

}  // namespace
}  // namespace engine
