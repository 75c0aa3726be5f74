// The tiled watermark: the lattice and its tile limit, the tile positions and the drawing.
#include "watermark/watermark_tiling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "watermark/raster_test_support.h"

namespace engine {
namespace {

using testing::kInfinity;
using testing::kNaN;
using testing::pixel_at;
using testing::Rgb;
using testing::Rgba;
using testing::solid_canvas;
using testing::solid_raster;

TEST(PlanTileLattice, WidensTheStepsUntilAtMost400TilesRemain) {
  const struct {
    uint32_t width, height;
    float column_step, row_step;
    float radius, final_column_step, final_row_step;
    uint32_t columns, rows;
  } cases[] = {
      // 19 × 36 = 684 tiles at first; two widenings bring the steps to about 134 and 67.
      {1000, 1000, 100.0f, 50.0f, 857.1068f, 134.0f, 67.0f, 14, 27},
      // 6 × 6 tiles: under the limit, the steps stay.
      {100, 100, 100.0f, 100.0f, 220.7107f, 100.0f, 100.0f, 6, 6},
  };
  for (const auto& c : cases) {
    const TileLattice lattice = plan_tile_lattice(c.width, c.height, c.column_step, c.row_step);
    EXPECT_NEAR(lattice.radius, c.radius, 1e-3);
    EXPECT_NEAR(lattice.column_step, c.final_column_step, 0.05);
    EXPECT_NEAR(lattice.row_step, c.final_row_step, 0.05);
    EXPECT_EQ(lattice.columns, c.columns);
    EXPECT_EQ(lattice.rows, c.rows);
  }
}

TEST(PlanTileLattice, KeepsHugeCanvasesUnderTheLimitWithTheStepRatio) {
  const TileLattice lattice = plan_tile_lattice(60000, 40000, 10.0f, 5.0f);
  EXPECT_LE(lattice.count(), kMaxWatermarkTiles);
  EXPECT_GT(lattice.count(), kMaxWatermarkTiles / 4);
  EXPECT_NEAR(lattice.column_step / lattice.row_step, 2.0f, 1e-4);
}

TEST(TilePositions, WalksTheTurnedLatticeRowByRow) {
  // Radius 10, steps 10: rows at v = −10, 0, 10; even rows hold u = −20..20, the odd row is shifted by
  // half a step and holds u = −15..15.
  const TileLattice lattice{10.0f, 10.0f, 10.0f, 0, 0};
  const std::vector<RasterPosition> positions = tile_positions(100, 100, 0, 0, lattice);
  ASSERT_EQ(positions.size(), 14u);
  const struct {
    size_t index;
    RasterPosition expected;
  } cases[] = {
      {0, {43, 29}},   // u = −20, v = −10
      {1, {50, 36}},   // along a row: down and to the right
      {4, {71, 57}},   // u = 20, v = −10
      {5, {39, 39}},   // u = −15, v = 0
      {8, {61, 61}},   // u = 15, v = 0
      {9, {29, 43}},   // u = −20, v = 10: from row to row, down and to the left
      {13, {57, 71}},  // u = 20, v = 10
  };
  for (const auto& c : cases) EXPECT_EQ(positions[c.index], c.expected) << "tile " << c.index;

  // The tile is centred on its lattice point.
  EXPECT_EQ(tile_positions(100, 100, 20, 10, lattice).front(), (RasterPosition{33, 24}));
}

TEST(TilePositions, DrawsNothingForABrokenLattice) {
  const TileLattice broken[] = {
      {-1.0f, 10.0f, 10.0f, 0, 0}, {kNaN, 10.0f, 10.0f, 0, 0},     {10.0f, 0.0f, 10.0f, 0, 0},
      {10.0f, 10.0f, -5.0f, 0, 0}, {10.0f, kInfinity, 10.0f, 0, 0}, {10.0f, 10.0f, kNaN, 0, 0},
  };
  for (const TileLattice& lattice : broken) {
    EXPECT_TRUE(tile_positions(100, 100, 10, 10, lattice).empty())
        << lattice.radius << " " << lattice.column_step << " " << lattice.row_step;
  }
}

// Tiles reach every 50 × 40 block of the canvas, and the canvas is not painted over whole.
void expect_tiled(const Rgb8Image& canvas, Rgb tile_colour) {
  constexpr uint32_t kBlockWidth = 50;
  constexpr uint32_t kBlockHeight = 40;
  size_t painted = 0;
  std::vector<size_t> painted_in_block((canvas.width / kBlockWidth) * (canvas.height / kBlockHeight));
  for (uint32_t i = 0; i < canvas.height; ++i) {
    for (uint32_t j = 0; j < canvas.width; ++j) {
      if (pixel_at(canvas, j, i) != tile_colour) continue;
      ++painted;
      ++painted_in_block[(i / kBlockHeight) * (canvas.width / kBlockWidth) + j / kBlockWidth];
    }
  }
  EXPECT_EQ(std::count(painted_in_block.begin(), painted_in_block.end(), 0u), 0);
  EXPECT_LT(painted, size_t{canvas.width} * canvas.height * 3 / 4);
}

TEST(TileWatermark, CoversTheWholeCanvasWithSpacedTiles) {
  Rgb8Image canvas = solid_canvas(200, 120, Rgb{255, 255, 255});
  tile_watermark(canvas, solid_raster(20, 20, Rgba{255, 0, 0, 255}), 1.0f, 50.7f, 25.1f);
  expect_tiled(canvas, Rgb{255, 0, 0});
}

TEST(TileWatermark, AutomaticStepsFollowTheRastersLongerSide) {
  const struct {
    uint32_t width, height;
    float column_step, row_step;
  } cases[] = {
      {20, 12, 1.95f * 26.0f, 20.0f + 5.1f},    // m + 5.1 beats 0.92 × (m + 6)
      {40, 100, 1.95f * 106.0f, 100.0f + 5.1f},  // the longer side is the height
  };
  for (const auto& c : cases) {
    const RgbaRaster raster = solid_raster(c.width, c.height, Rgba{0, 90, 0, 200});
    Rgb8Image automatic = solid_canvas(300, 240, Rgb{255, 255, 255});
    Rgb8Image explicit_steps = automatic;
    tile_watermark_auto(automatic, raster, 0.8f);
    tile_watermark(explicit_steps, raster, 0.8f, c.column_step, c.row_step);
    EXPECT_EQ(automatic.pixels, explicit_steps.pixels) << c.width << "x" << c.height;
    EXPECT_NE(automatic.pixels, solid_canvas(300, 240, Rgb{255, 255, 255}).pixels);
  }
}

TEST(TileWatermark, TransparentOrEmptyRastersLeaveTheCanvas) {
  const Rgb8Image blank = solid_canvas(50, 40, Rgb{9, 8, 7});
  Rgb8Image canvas = blank;
  tile_watermark(canvas, solid_raster(10, 10, Rgba{255, 0, 0, 0}), 1.0f, 20.0f, 20.0f);
  tile_watermark_auto(canvas, RgbaRaster{}, 1.0f);
  tile_watermark(canvas, solid_raster(10, 10, Rgba{255, 0, 0, 255}), 1.0f, 0.0f, 20.0f);
  EXPECT_EQ(canvas.pixels, blank.pixels);
}

}  // namespace
}  // namespace engine
