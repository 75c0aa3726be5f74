// The whole export on real files: where tiles, gaps, border and shadow land in the decoded JPEG, the
// encoder settings as another decoder reads them, progress, batches, and the failures.
#include "long_jigsaw/long_jigsaw_export.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "long_jigsaw/jigsaw_photos.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

using bridge::LongJigsawExportItem;
using testing::Rgb;

constexpr Rgb kStripRed{220, 30, 30};
constexpr Rgb kStripGreen{30, 200, 60};
constexpr Rgb kJigsawBackground{240, 240, 240};
// The same grey as kJigsawBackground, 0xF0 being 240, with full alpha in the top byte.
constexpr uint32_t kBackgroundArgb = 0xFF'F0'F0'F0u;
// JPEG does not keep exact values, so a decoded channel may be off by up to this much.
constexpr int kTolerance = 8;
// 2^40 bytes, enough that the limit of half the available memory plays no part unless a test
// passes its own figure.
constexpr uint64_t kPlentyOfMemory = 1ull << 40;

// Renders requests directly, without the bridge, and gathers the progress calls in `progress_`.
// That list grows over the runs of one test, so a test that checks it after several runs clears it
// before each.
class LongJigsawExport : public ::testing::Test {
 protected:
  // Passes the available memory in as a number, so the memory limit can be tested without
  // depending on the machine.
  std::expected<std::vector<uint8_t>, EngineError> run(const LongJigsawRequest& request,
                                                       uint64_t available = kPlentyOfMemory) {
    const JigsawMergeProgressFn record = [this](uint64_t merged, uint64_t total) {
      progress_.emplace_back(merged, total);
    };
    return render_long_jigsaw_jpeg(request, record, available);
  }

  // A red landscape photo and a green portrait one.
  std::vector<LongJigsawExportItem> two_photos() {
    // Side ratios of 2:1 and 1:2 give the two tiles different lengths along the strip, so a
    // swapped order or a wrong offset shows up in the probes. A repeated call writes the same two
    // files again.
    return {testing::png_item(folder_, "red.png", testing::solid_image(40, 20, kStripRed)),
            testing::png_item(folder_, "green.png", testing::solid_image(20, 40, kStripGreen))};
  }

  // Border and spacing scale with the base: in these tests a setting v becomes v × base / 500
  // pixels, so 25 gives 10 and 20 gives 8 at a base of 200. Tests change single fields of the
  // result before running it.
  static LongJigsawRequest request_for(std::vector<LongJigsawExportItem> items, bool vertical) {
    LongJigsawRequest request;
    request.items = std::move(items);
    request.vertical = vertical;
    request.border = 25;   // 10 px at a base of 200
    request.spacing = 20;  // 8 px
    request.background = kBackgroundArgb;
    request.target_base = 200;
    // Full colour resolution, so neighbouring columns do not share colour where a tile meets the
    // background.
    request.subsample = false;
    return request;
  }

  testing::TempFolder folder_;
  std::vector<std::pair<uint64_t, uint64_t>> progress_;
};

// A named point of the decoded canvas and the colour expected there.
struct Probe {
  const char* where;
  uint32_t x;
  uint32_t y;
  Rgb colour;
};

// Along the strip the canvas is 10 + 90 + 8 + 360 + 10 = 478 long when stacked. The red tile takes
// rows 10 to 99, the gap 100 to 107, the green tile 108 to 467 and the border the rest, so row 104
// must be background. Side by side the red tile is the longer one: columns 10 to 369, the gap to
// 377, the green tile to 467.
TEST_F(LongJigsawExport, PlacesTilesGapsAndBorderAlongTheLayout) {
  struct Case {
    const char* what;
    bool vertical;
    uint32_t width;
    uint32_t height;
    std::vector<Probe> probes;
  };
  // Tiles 180 × 90 and 180 × 360 stacked, or 360 × 180 and 90 × 180 side by side; border 10, gap 8.
  const Case cases[] = {
      {"vertical",
       true,
       200,
       478,
       {{"border above", 100, 4, kJigsawBackground},
        {"left border", 4, 50, kJigsawBackground},
        {"first tile", 100, 55, kStripRed},
        {"gap", 100, 104, kJigsawBackground},
        {"second tile", 100, 290, kStripGreen},
        {"border below", 100, 474, kJigsawBackground}}},
      {"horizontal",
       false,
       478,
       200,
       {{"left border", 4, 100, kJigsawBackground},
        {"top border", 100, 4, kJigsawBackground},
        {"first tile", 190, 100, kStripRed},
        {"gap", 374, 100, kJigsawBackground},
        {"second tile", 423, 100, kStripGreen},
        {"right border", 474, 100, kJigsawBackground}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto jpeg = run(request_for(two_photos(), c.vertical));
    // Stops the test here on an error, since the lines below read the result's value.
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    const Rgb8Image image = testing::tj_decode(*jpeg);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    for (const Probe& p : c.probes) EXPECT_TRUE(testing::pixel_near(image, p.x, p.y, p.colour, kTolerance)) << p.where;
  }
}

TEST_F(LongJigsawExport, WritesAJpegAnotherDecoderReadsWithTheAskedSampling) {
  struct Case {
    bool subsample;
    int sampling;  // 4:2:2 is 1, 4:4:4 is 0
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    LongJigsawRequest request = request_for(two_photos(), true);
    request.subsample = c.subsample;
    const auto jpeg = run(request);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    // This decoder takes a path, so the JPEG goes through a file, which the second case
    // overwrites.
    const auto view = testing::decode_with_other_decoder(folder_.write("out.jpg", *jpeg));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->format, "JPEG");
    EXPECT_EQ(view->width, 200u);
    EXPECT_EQ(view->height, 478u);
    EXPECT_EQ(view->jpeg_sampling, c.sampling);
    // Three channels and not one. It is an ASSERT because the next line indexes the vector.
    ASSERT_EQ(view->first_pixel.size(), 3u);
    // The first pixel lies in the 10 px border, so it shows the background.
    EXPECT_NEAR(view->first_pixel[0], kJigsawBackground.r, kTolerance);
  }
}

// The picture is noise because its detail makes the file size follow the quality closely; a flat
// colour would be small at either setting.
TEST_F(LongJigsawExport, EncodesAtTheAskedQuality) {
  testing::TempFolder folder;
  LongJigsawRequest request =
      request_for({testing::png_item(folder, "noise.png", testing::noise_image(64, 64, 7))}, true);
  std::vector<size_t> sizes;
  for (const uint8_t quality : {30, 95}) {
    request.quality = quality;
    const auto jpeg = run(request);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    sizes.push_back(jpeg->size());
  }
  // The larger file has to be more than one and a half times the smaller: with 10,000 bytes at
  // quality 30, over 15,000 at 95.
  EXPECT_LT(sizes[0] * 3 / 2, sizes[1]) << "quality 30 should be much smaller than 95";
}

TEST_F(LongJigsawExport, ReportsEachMergedTileAcrossBatches) {
  struct Case {
    const char* what;
    uint64_t batch_pixels;
  };
  // A budget of 1 pixel is less than any tile here, so the rule of at least one tile per batch
  // puts each tile in its own.
  const Case cases[] = {{"one batch", kJigsawTileBatchPixels}, {"one tile per batch", 1}};
  std::vector<Rgb8Image> results;
  for (const Case& c : cases) {
    // The runs share `progress_`, and the first run's three entries would otherwise stand before
    // the second's.
    progress_.clear();
    std::vector<LongJigsawExportItem> items = two_photos();
    items.push_back(testing::png_item(folder_, "red2.png", testing::solid_image(40, 20, kStripRed)));
    LongJigsawRequest request = request_for(std::move(items), true);
    request.tile_batch_pixels = c.batch_pixels;
    const auto jpeg = run(request);
    ASSERT_TRUE(jpeg.has_value()) << c.what;
    // The count goes on across batches and the total is that of the whole export: with one tile
    // per batch it is still 1, 2, 3 of 3 and not 1 of 1 three times.
    EXPECT_EQ(progress_, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 3}, {2, 3}, {3, 3}})) << c.what;
    results.push_back(testing::tj_decode(*jpeg));
  }
  // Both files come from the same settings, so equal canvases must decode to equal samples and no
  // tolerance is needed.
  EXPECT_EQ(testing::max_sample_difference(results[0], results[1]), 0) << "batching must not change the image";
}

// The tile covers 40 to 159 in both directions and its shadow, moved by 8, covers 48 to 167 before
// the blur. A point at 165 is thus outside the tile but within the shadow, while one at 35 is 13
// px away from the shadow's upper edge.
TEST_F(LongJigsawExport, ShadowDarkensBelowAndRightOfATileOnly) {
  LongJigsawRequest request =
      request_for({testing::png_item(folder_, "red.png", testing::solid_image(40, 40, kStripRed))}, true);
  request.border = 100;  // 40 px around a 120 × 120 tile
  // Has to run before the shadow is set, as both runs use the same request object.
  const auto plain = run(request);
  request.shadow = 100;  // s = 10: moved 8 px right and down, blurred over about 19 px
  const auto shaded = run(request);
  ASSERT_TRUE(plain.has_value() && shaded.has_value());
  const Rgb8Image without = testing::tj_decode(*plain);
  const Rgb8Image with = testing::tj_decode(*shaded);
  ASSERT_EQ(without.height, 200u);
  // Without a shadow these points are plain background, so what darkens them in the other picture
  // is the shadow and not the tile's edge.
  for (const auto& [x, y] : {std::pair{100u, 165u}, {165u, 100u}, {20u, 20u}}) {
    EXPECT_TRUE(testing::pixel_near(without, x, y, kJigsawBackground, kTolerance)) << x << "," << y;
  }
  // Green tells both apart from the background: it is 240 there and 30 in the tile. Below and to
  // the right it has to fall under 200.
  const int below = testing::pixel_at(with, 100, 165).g;
  const int right = testing::pixel_at(with, 165, 100).g;
  const int above = testing::pixel_at(with, 100, 35).g;
  EXPECT_LT(below, kJigsawBackground.g - 40);
  EXPECT_LT(right, kJigsawBackground.g - 40);
  EXPECT_GT(above, below + 20) << "the shadow falls away from the top left";
  EXPECT_TRUE(testing::pixel_near(with, 5, 5, kJigsawBackground, kTolerance)) << "far corner untouched";
  EXPECT_TRUE(testing::pixel_near(with, 100, 100, kStripRed, kTolerance)) << "the tile covers its own shadow";
}

// The base is lowered until the whole strip fits: at 93 each tile is 9300 tall and seven make
// 65100, within the limit of 65500.
TEST_F(LongJigsawExport, ShrinksTheBaseOfACanvasPastTheSideLimit) {
  // Seven stacked 1:100 photos at a base of 100 would be 70000 tall.
  const LongJigsawExportItem photo = testing::png_item(folder_, "tall.png", testing::solid_image(10, 1000, kStripGreen));
  // One photo listed seven times is seven tiles, each laid out and counted in the progress on its
  // own.
  LongJigsawRequest request = request_for(std::vector<LongJigsawExportItem>(7, photo), true);
  // No border or gaps, so the height is exactly seven times a tile's height.
  request.border = 0;
  request.spacing = 0;
  request.target_base = 100;
  const auto jpeg = run(request);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
  const auto view = testing::decode_with_other_decoder(folder_.write("long.jpg", *jpeg));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->width, 93u);  // ⌊100 × 65500 / 70000⌋; 94 would make it 65800 tall
  EXPECT_EQ(view->height, 7u * 9300);
  EXPECT_EQ(progress_.size(), 7u);
}

// A failure gives the error alone: no JPEG and no progress call, even where the first photo of the
// list could be opened.
TEST_F(LongJigsawExport, FailsWithoutPartialResults) {
  const std::string missing = (folder_.path() / "gone.png").string();
  struct Case {
    const char* what;
    std::vector<LongJigsawExportItem> items;
    uint64_t available;
    std::string message;
  };
  // The canvas takes 200 × 478 × 3 = 286,800 bytes. The last case offers 573,598, half of which is
  // 286,799, one byte too few. The message rounds the need up to 1 MB and the available memory
  // down to 0 MB.
  const Case cases[] = {
      {"no items", {}, kPlentyOfMemory, "没有可导出的图片"},
      {"a photo that cannot be opened",
       {two_photos()[0], LongJigsawExportItem{missing, false, false, 30, 30}},
       kPlentyOfMemory,
       open_image(missing).error().text()},
      {"a canvas over half the available memory", two_photos(), 200 * 478 * 3 * 2 - 2,
       "长图画布 200x478 需要 1 MB 内存，超过可用内存 0 MB 的一半，请减少照片数量或缩小尺寸"},
  };
  for (const Case& c : cases) {
    progress_.clear();
    const auto jpeg = run(request_for(c.items, true), c.available);
    ASSERT_FALSE(jpeg.has_value()) << c.what;
    EXPECT_EQ(jpeg.error().text(), c.message) << c.what;
    EXPECT_TRUE(progress_.empty()) << c.what;
  }
}

}  // namespace
}  // namespace engine
