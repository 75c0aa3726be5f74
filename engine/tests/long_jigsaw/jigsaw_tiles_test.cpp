// Which tiles are loaded together, and a tile made from its photo: opened, mirrored and resized.
#include "long_jigsaw/jigsaw_tiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/open_image.h"
#include "long_jigsaw/jigsaw_photos.h"

namespace engine {
namespace {

using testing::Rgb;

// Walks a list of tiles batch by batch, each end serving as the start of the next batch, and
// compares the ends found with those expected.
TEST(JigsawTileBatches, FillTheBudgetAndHoldAtLeastOneTile) {
  struct Case {
    const char* what;
    std::vector<JigsawTileSize> tiles;
    uint64_t budget;
    std::vector<size_t> ends;  // of the batches in turn
  };
  // An area is width × height. In the second case 60 + 40 = 100 still fits the budget of 100 and
  // the last tile would make 101, so the batches end at 2 and 3. In the fourth 1 + 400 is too
  // much, and the 400 has to go alone. In the last one tile is 4,290,250,000 pixels, just under
  // 2^32, and two together pass it.
  const Case cases[] = {
      {"all in one", {{2, 5}, {3, 10}, {1, 1}}, 100, {3}},
      {"a tile that would pass the budget starts the next batch", {{6, 10}, {4, 10}, {1, 1}}, 100, {2, 3}},
      {"exactly the budget fits", {{5, 10}, {5, 10}}, 100, {2}},
      {"an oversized tile stands alone", {{1, 1}, {20, 20}, {1, 1}}, 100, {1, 2, 3}},
      {"areas beyond 32 bits", {{65'500, 65'500}, {65'500, 65'500}}, kJigsawTileBatchPixels, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> ends;
    // An end equal to `first` would keep this loop running for ever, so it relies on a batch
    // holding at least one tile.
    for (size_t first = 0; first < c.tiles.size(); first = ends.back()) {
      ends.push_back(jigsaw_tile_batch_end(c.tiles, first, c.budget));
    }
    EXPECT_EQ(ends, c.ends) << c.what;
  }
}

TEST(LoadJigsawTile, MirrorsAsAskedThenResizesToTheTile) {
  constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
  struct Case {
    bool flip_horizontal;
    bool flip_vertical;
    Rgb top_left;
    Rgb bottom_right;
  };
  // The quadrants are given row by row, green at the top right and blue at the bottom left. A
  // horizontal flip therefore brings green to the top left and blue to the bottom right.
  const Case cases[] = {
      {false, false, kRed, kWhite},
      {true, false, kGreen, kBlue},
      {false, true, kBlue, kGreen},
      {true, true, kWhite, kRed},
  };
  testing::TempFolder folder;
  bridge::LongJigsawExportItem item =
      testing::png_item(folder, "quadrants.png", testing::quadrant_image(40, 20, {kRed, kGreen, kBlue, kWhite}));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flip h " << c.flip_horizontal << " v " << c.flip_vertical);
    item.flip_horizontal = c.flip_horizontal;
    item.flip_vertical = c.flip_vertical;
    const auto tile = load_jigsaw_tile(item, {80, 60});
    ASSERT_TRUE(tile.has_value()) << tile.error().text();
    ASSERT_EQ(tile->width, 80u);
    ASSERT_EQ(tile->height, 60u);
    // Resized, each quadrant is 40 × 30, so both points lie at least 20 px from a colour change
    // and can be compared exactly.
    EXPECT_TRUE(testing::pixel_near(*tile, 10, 10, c.top_left, 0));
    EXPECT_TRUE(testing::pixel_near(*tile, 70, 50, c.bottom_right, 0));
  }
}

// The expected text comes from opening the same file directly, so the test holds whatever the
// opener's wording is.
TEST(LoadJigsawTile, ReportsTheOpenersError) {
  testing::TempFolder folder;
  const std::string path = folder.write("broken.jpg", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00, 0x01});
  bridge::LongJigsawExportItem item{path, false, false, 10, 10};
  const auto tile = load_jigsaw_tile(item, {10, 10});
  ASSERT_FALSE(tile.has_value());
  EXPECT_EQ(tile.error().text(), open_image(path).error().text());
}

}  // namespace
}  // namespace engine
