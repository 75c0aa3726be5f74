// The canvas: its memory check, its background colour and the pasting of tiles, clipped at its edges.
#include "long_jigsaw/jigsaw_canvas.h"

#include <gtest/gtest.h>

#include "long_jigsaw/jigsaw_photos.h"

namespace engine {
namespace {

TEST(JigsawCanvasMemory, RefusesCanvasesNeedingMoreThanHalfTheAvailableMemory) {
  struct Case {
    const char* what;
    uint32_t width;
    uint32_t height;
    uint64_t available;
    bool allowed;
  };
  // A canvas takes 3 bytes a pixel: 100 × 100 needs 30,000, exactly half of 60,000. The 65,500
  // square needs 12,870,750,000 bytes, more than 32 bits hold; wrapped, it would be 4,280,815,408,
  // just below half of 8 GiB, and would pass. An available size of 0 stands for unknown.
  const Case cases[] = {
      {"exactly half", 100, 100, 60'000, true},
      {"one byte over half", 100, 100, 59'999, false},
      {"far below", 10, 10, 1'000'000, true},
      {"the largest canvas against 8 GiB", 65'500, 65'500, 8ull << 30, false},
      {"unknown available memory is not checked", 65'500, 65'500, 0, true},
  };
  for (const Case& c : cases) {
    const auto checked = check_jigsaw_canvas_memory(c.width, c.height, c.available);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.what;
  }
  const auto refused = check_jigsaw_canvas_memory(65'500, 65'500, 8ull << 30);
  ASSERT_FALSE(refused.has_value());
  // 12,870,750,000 / 1,048,576 is about 12,274.5, shown as 12275, so an MB in this message is
  // 1,048,576 bytes.
  EXPECT_EQ(refused.error().message,
            "长图画布 65500x65500 需要 12275 MB 内存，超过可用内存 8192 MB 的一半，请减少照片数量或缩小尺寸");
}

TEST(JigsawCanvas, IsFilledWithTheColourWithoutItsAlpha) {
  // The top byte, 0x80, is the alpha and is dropped without blending; the other three are red,
  // green and blue.
  const Rgb8Image canvas = jigsaw_canvas(5, 3, 0x80'12'34'56u);
  ASSERT_EQ(canvas.pixels.size(), 5u * 3 * 3);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      EXPECT_TRUE(testing::pixel_near(canvas, x, y, {0x12, 0x34, 0x56}, 0)) << x << "," << y;
    }
  }
}

TEST(PasteJigsawTile, CopiesTheTileAtItsCornerAndClipsTheRest) {
  struct Case {
    const char* what;
    uint64_t left;
    uint64_t top;
  };
  // With the 3 × 2 tile on the 8 × 5 canvas, corner (6, 4) leaves 2 of its 6 pixels visible,
  // columns 6 and 7 of row 4. Corner (8, 0) leaves none, and the canvas must stay black.
  const Case cases[] = {
      {"inside", 1, 2},
      {"past the right and bottom edges", 6, 4},
      {"starting beyond the canvas", 8, 0},
  };
  const Rgb8Image tile = testing::numbered_rgb8(3, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rgb8Image canvas = jigsaw_canvas(8, 5, 0x000000u);
    paste_jigsaw_tile(canvas, tile, c.left, c.top);
    for (uint32_t y = 0; y < canvas.height; ++y) {
      for (uint32_t x = 0; x < canvas.width; ++x) {
        const bool covered = x >= c.left && x < c.left + tile.width && y >= c.top && y < c.top + tile.height;
        const testing::Rgb expected =
            covered ? testing::pixel_at(tile, static_cast<uint32_t>(x - c.left), static_cast<uint32_t>(y - c.top))
                    : testing::Rgb{0, 0, 0};
        ASSERT_TRUE(testing::pixel_near(canvas, x, y, expected, 0)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace engine
