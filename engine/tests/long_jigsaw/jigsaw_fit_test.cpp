// The base size of a long jigsaw, its planned layouts, and the reduction that brings the canvas within the
// JPEG encoder's side limit.
#include "long_jigsaw/jigsaw_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_encode.h"
#include "long_jigsaw/jigsaw_photos.h"

namespace engine {
namespace {

using bridge::LongJigsawExportItem;
using testing::sized_item;

uint32_t long_side(const JigsawLayout& layout) { return std::max(layout.canvas_width, layout.canvas_height); }

TEST(JigsawBaseSize, TakesTheTargetOrTheFirstItemsSide) {
  struct Case {
    const char* what;
    bool vertical;
    std::optional<uint32_t> target;
    uint32_t expected;
  };
  // The second item differs from the first in both sides, so a base taken from the wrong item
  // would show.
  const std::vector<LongJigsawExportItem> items{sized_item(4000, 3000), sized_item(500, 700)};
  const Case cases[] = {
      {"target when vertical", true, 1200, 1200},
      {"target when horizontal", false, 1200, 1200},
      {"first width when vertical", true, std::nullopt, 4000},
      {"first height when horizontal", false, std::nullopt, 3000},
      {"a target of 0 counts as 1", true, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jigsaw_base_size(items, c.vertical, c.target), c.expected) << c.what;
  }
}

TEST(JigsawBaseSize, MeasuresAFirstItemWithoutBothSizesAndReportsItsError) {
  testing::TempFolder folder;
  LongJigsawExportItem measured = testing::png_item(folder, "wide.png", testing::solid_image(30, 10, {1, 2, 3}));
  measured.height.reset();  // one size alone is not used
  // The file is 30 × 10, so a result of 999 would mean that the lone width had been used.
  measured.width = 999;
  const std::vector<LongJigsawExportItem> items{measured};
  EXPECT_EQ(jigsaw_base_size(items, true, std::nullopt), 30u);
  EXPECT_EQ(jigsaw_base_size(items, false, std::nullopt), 10u);

  const std::vector<LongJigsawExportItem> missing{LongJigsawExportItem{"/nonexistent/a.jpg", false, false, {}, {}}};
  const auto base = jigsaw_base_size(missing, true, std::nullopt);
  ASSERT_FALSE(base.has_value());
  EXPECT_EQ(base.error().message, read_image_dimensions("/nonexistent/a.jpg").error().message);
  EXPECT_EQ(jigsaw_base_size(missing, true, 640), 640u) << "a target needs no measuring";
}

TEST(FitJigsawLayout, LayoutsWithinTheLimitAreKept) {
  struct Case {
    const char* what;
    bool vertical;
    uint32_t base;
    float border;
    float spacing;
    std::vector<JigsawTileSize> tiles;
    uint32_t canvas_width;
    uint32_t canvas_height;
  };
  const std::vector<LongJigsawExportItem> items{sized_item(4000, 3000), sized_item(3000, 4000)};
  // Border and spacing scale with the base, base / 500 pixels to a unit: at 1200, a border of 10
  // is 24 pixels and a spacing of 5 is 12. The column's tiles are 1200 - 2 × 24 = 1152 wide, and
  // its canvas is 24 + 864 + 12 + 1536 + 24 = 2460 high. In the last case the border is 60 on a
  // base of 100, so nothing is left inside: the tiles become 1 × 1 and the height 60 + 1 + 1 + 60
  // = 122.
  const Case cases[] = {
      {"vertical", true, 1200, 10, 5, {{1152, 864}, {1152, 1536}}, 1200, 2460},
      {"horizontal", false, 1200, 10, 5, {{1536, 1152}, {864, 1152}}, 2460, 1200},
      {"a border wider than the base leaves an inner side of 1", true, 100, 300, 0, {{1, 1}, {1, 1}}, 100, 122},
  };
  for (const Case& c : cases) {
    const auto fitted = fit_jigsaw_layout(items, c.vertical, c.base, c.border, c.spacing, kJpegMaxSide);
    ASSERT_TRUE(fitted.has_value()) << c.what;
    EXPECT_FALSE(fitted->shrunk) << c.what;
    EXPECT_EQ(fitted->base, c.base) << c.what;
    EXPECT_EQ(fitted->layout.tiles, c.tiles) << c.what;
    EXPECT_EQ(fitted->layout.canvas_width, c.canvas_width) << c.what;
    EXPECT_EQ(fitted->layout.canvas_height, c.canvas_height) << c.what;
  }
}

// The base is first scaled in proportion; only when that guess is still too long does it step down, to the
// first base that fits.
TEST(FitJigsawLayout, ShrinksTooLongLayoutsToTheLargestBaseThatFits) {
  struct Case {
    const char* what;
    uint32_t photo_width;
    uint32_t photo_height;
    bool vertical;
    float border;
    float spacing;
    bool needs_single_steps;
  };
  // Tiles, borders and gaps are whole pixels, so the length does not shrink exactly in proportion
  // to the base. The first case is 309,690 high at base 3000, which makes the guess floor(3000 ×
  // 65500 / 309,690) = 634, and that fits. The second is 348,090 high, and its guess of 564 is
  // still too long.
  const Case cases[] = {
      {"proportional guess fits", 3000, 4000, true, 10, 5, false},
      {"guess one pixel too large", 2000, 3000, true, 10, 5, true},
      {"side by side", 4000, 3000, false, 20, 10, false},
  };
  constexpr uint32_t kBase = 3000;
  for (const Case& c : cases) {
    const std::vector<LongJigsawExportItem> items(80, sized_item(c.photo_width, c.photo_height));
    const JigsawLayout full = load_jigsaw_tiles(items, c.vertical, kBase, c.border, c.spacing).value();
    // A layout that already fitted would leave the reduction untested.
    ASSERT_GT(long_side(full), kJpegMaxSide) << c.what;
    const auto guess = static_cast<uint32_t>(std::floor(double{kBase} * kJpegMaxSide / long_side(full)));

    const auto fitted = fit_jigsaw_layout(items, c.vertical, kBase, c.border, c.spacing, kJpegMaxSide);
    ASSERT_TRUE(fitted.has_value()) << c.what;
    EXPECT_TRUE(fitted->shrunk) << c.what;
    EXPECT_LE(long_side(fitted->layout), kJpegMaxSide) << c.what;
    EXPECT_LE(fitted->base, guess) << c.what;
    EXPECT_EQ(fitted->base < guess, c.needs_single_steps) << c.what;
    if (fitted->base < guess) {
      // One base more must still be too long; otherwise the steps went further down than needed.
      const JigsawLayout larger = load_jigsaw_tiles(items, c.vertical, fitted->base + 1, c.border, c.spacing).value();
      EXPECT_GT(long_side(larger), kJpegMaxSide) << c.what << ": single steps stop at the first base that fits";
    }
    // A new layout at the returned base must give the same tiles, which shows that the returned
    // base and layout belong together.
    const JigsawLayout again = load_jigsaw_tiles(items, c.vertical, fitted->base, c.border, c.spacing).value();
    EXPECT_EQ(fitted->layout.tiles, again.tiles) << c.what;
  }
}

TEST(FitJigsawLayout, RefusesLayoutsThatStayTooLongAtABaseOfOne) {
  const std::vector<LongJigsawExportItem> items(66'000, sized_item(1000, 1000));
  // At a base of 1, without border or spacing, each square photo is a single pixel, so 66,000 of
  // them are 66,000 long. There is no smaller base to try, and the message names the size reached
  // at this last one.
  const auto fitted = fit_jigsaw_layout(items, true, 100, 0, 0, kJpegMaxSide);
  ASSERT_FALSE(fitted.has_value());
  EXPECT_EQ(fitted.error().message, "长图尺寸 1x66000 超过 TurboJPEG 上限 65500，请减少照片数量或缩小尺寸");

  const std::vector<LongJigsawExportItem> wide(66'000, sized_item(1000, 1000));
  EXPECT_EQ(fit_jigsaw_layout(wide, false, 100, 0, 0, kJpegMaxSide).error().message,
            "长图尺寸 66000x1 超过 TurboJPEG 上限 65500，请减少照片数量或缩小尺寸");
}

TEST(FitJigsawLayout, ReportsTheSizeReadersErrorForAnUnreadableItem) {
  // The first item carries both sizes, so its file, which does not exist, is not needed. The
  // second has a width alone, so its file must be measured, and that error is the one returned.
  const std::vector<LongJigsawExportItem> items{sized_item(10, 10),
                                                LongJigsawExportItem{"/nonexistent/b.png", false, false, 5, {}}};
  const auto fitted = fit_jigsaw_layout(items, true, 100, 0, 0, kJpegMaxSide);
  ASSERT_FALSE(fitted.has_value());
  EXPECT_EQ(fitted.error().message, read_image_dimensions("/nonexistent/b.png").error().message);
}

}  // namespace
}  // namespace engine
