// The watermark raster operations: anchor cells, fitting into a box, turning and blending.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "watermark/nine_grid.h"
#include "watermark/raster_test_support.h"
#include "watermark/rgba_blend.h"
#include "watermark/rgba_fit.h"
#include "watermark/rgba_rotate.h"

namespace engine {
namespace {

using testing::kInfinity;
using testing::kNaN;
using testing::numbered_raster;
using testing::pixel_at;
using testing::Rgb;
using testing::Rgba;
using testing::solid_canvas;
using testing::solid_raster;

// Runs the raster operations on inputs small enough to work out by hand and compares exact
// positions, sizes and bytes. nine_grid_position gives the top-left corner for a raster,
// fit_rgba_nearest scales it, rotate_rgba turns it into a new raster and blend_rgba_onto_rgb
// changes a canvas in place. The tests share no state: each builds its own rasters with the
// support helpers and reads single pixels back with pixel_at, column first and row second. Most
// are tables of cases whose failure messages name the inputs, so a broken row can be found without
// a debugger.
TEST(NineGridPosition, PlacesTheRasterInTheCellWithItsMargin) {
  const struct {
    int32_t index;
    uint32_t canvas_width, canvas_height, raster_width, raster_height;
    float margin;
    RasterPosition expected;
  } cases[] = {
      {4, 1000, 800, 200, 100, kThumbnailAnchorMargin, {400, 350}},
      {0, 1000, 800, 200, 100, kThumbnailAnchorMargin, {8, 8}},
      {-3, 1000, 800, 200, 100, kThumbnailAnchorMargin, {8, 8}},
      {8, 1000, 800, 200, 100, kThumbnailAnchorMargin, {792, 692}},
      {12, 1000, 800, 200, 100, kThumbnailAnchorMargin, {792, 692}},
      {5, 1000, 800, 200, 100, kThumbnailAnchorMargin, {792, 350}},
      {6, 1000, 800, 200, 100, kThumbnailAnchorMargin, {8, 692}},
      {0, 1000, 800, 200, 100, kToolAnchorMargin, {16, 16}},
      {8, 1000, 800, 200, 100, kToolAnchorMargin, {784, 684}},
      // Wider than the space between the margins: columns 1 and 2 start left of the margin.
      {1, 100, 100, 200, 10, kThumbnailAnchorMargin, {-50, 8}},
      {2, 100, 100, 200, 10, kThumbnailAnchorMargin, {-108, 8}},
      // Halves round away from zero on both sides of zero: 50.5 → 51, −0.5 → −1.
      {1, 101, 100, 0, 0, kThumbnailAnchorMargin, {51, 8}},
      {4, 100, 100, 101, 100, kThumbnailAnchorMargin, {-1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nine_grid_position(c.index, c.canvas_width, c.canvas_height, c.raster_width, c.raster_height, c.margin),
              c.expected)
        << "index " << c.index << " canvas " << c.canvas_width << "x" << c.canvas_height << " raster "
        << c.raster_width << "x" << c.raster_height << " margin " << c.margin;
  }
}

TEST(FitRgbaNearest, MakesTheLongerSideTheBoxSize) {
  // The scale is box / longer side and applies to both sides: 100 × 50 in a box of 30 scales by
  // 0.3 to 30 × 15, and a box of 400 enlarges it to 400 × 200. A box that is zero, negative or not
  // finite, or a source with a zero side, gives no raster.
  const struct {
    uint32_t width, height;
    float box;
    std::optional<std::pair<uint32_t, uint32_t>> expected;
  } cases[] = {
      {100, 50, 30.0f, {{30, 15}}},
      {100, 50, 400.0f, {{400, 200}}},
      {50, 100, 30.0f, {{15, 30}}},
      {3, 1, 2.0f, {{2, 1}}},              // the short side stays at least 1
      {1, 1, 0.3f, {{1, 1}}},              // boxes below 1 count as 1
      {200000, 1, 5.0e6f, {{1000000, 5}}},  // and above 1 000 000 as 1 000 000
      {100, 50, 0.0f, std::nullopt},
      {100, 50, -5.0f, std::nullopt},
      {100, 50, kNaN, std::nullopt},
      {100, 50, kInfinity, std::nullopt},
      {0, 50, 30.0f, std::nullopt},
      {50, 0, 30.0f, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto fitted = fit_rgba_nearest(transparent_raster(c.width, c.height), c.box);
    // This has to stop the test on a mismatch, because the size check below dereferences
    // c.expected.
    ASSERT_EQ(fitted.has_value(), c.expected.has_value()) << c.width << "x" << c.height << " box " << c.box;
    if (!fitted) continue;
    EXPECT_EQ(std::pair(fitted->width, fitted->height), *c.expected) << c.width << "x" << c.height << " box " << c.box;
    // Four bytes a pixel without row padding, so 1000000 × 5 holds 20 000 000 bytes.
    EXPECT_EQ(fitted->pixels.size(), size_t{fitted->width} * fitted->height * 4);
  }
}

TEST(FitRgbaNearest, SamplesThePixelUnderEachTargetCentre) {
  // 4 × 2 into 2 × 1: target centres 0.5 and 1.5 of 2 fall on source columns 1 and 3, row 1.
  const RgbaRaster reduced = fit_rgba_nearest(numbered_raster(4, 2), 2.0f).value();
  ASSERT_EQ(std::pair(reduced.width, reduced.height), std::pair(2u, 1u));
  EXPECT_EQ(pixel_at(reduced, 0, 0), (Rgba{1, 1, 7, 255}));
  EXPECT_EQ(pixel_at(reduced, 1, 0), (Rgba{3, 1, 7, 255}));

  // 2 × 1 into 4 × 2: each source pixel doubled in both directions.
  const RgbaRaster enlarged = fit_rgba_nearest(numbered_raster(2, 1), 4.0f).value();
  ASSERT_EQ(std::pair(enlarged.width, enlarged.height), std::pair(4u, 2u));
  // Target centres 0.5, 1.5, 2.5 and 3.5 of 4 map to 0.25, 0.75, 1.25 and 1.75 on the two source
  // columns, which round down to 0, 0, 1 and 1.
  const uint8_t expected_columns[] = {0, 0, 1, 1};
  for (uint32_t i = 0; i < 2; ++i) {
    for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(pixel_at(enlarged, j, i), (Rgba{expected_columns[j], 0, 7, 255}));
  }

  const RgbaRaster same = numbered_raster(10, 5);
  // An empty result never equals a raster, so this checks both that there is one and that a fit to
  // the present size changes no byte.
  EXPECT_EQ(fit_rgba_nearest(same, 10.0f), same);
}

TEST(RotateRgba, ZeroAngleKeepsThePixelsWithinTheCornerPixelBox) {
  const RgbaRaster turned = rotate_rgba(numbered_raster(3, 2), 0.0f);
  // The box spans the corner pixel positions 0..2 by 0..1.
  ASSERT_EQ(std::pair(turned.width, turned.height), std::pair(2u, 1u));
  // The box is one pixel smaller each way than the 3 × 2 source, so column 2 and row 1 are dropped
  // while the kept pixels stay in place.
  EXPECT_EQ(pixel_at(turned, 0, 0), (Rgba{0, 0, 7, 255}));
  EXPECT_EQ(pixel_at(turned, 1, 0), (Rgba{1, 0, 7, 255}));
}

TEST(RotateRgba, QuarterOfPiMakesTheDiagonalBoxWithTransparentCorners) {
  const RgbaRaster source = solid_raster(101, 101, Rgba{10, 20, 30, 255});
  const RgbaRaster turned = rotate_rgba(source, kTiledWatermarkAngle);
  // Corner pixels 100 apart turned by 45 degrees span 100·√2 = 141.42.
  ASSERT_EQ(std::pair(turned.width, turned.height), std::pair(142u, 142u));
  // The turned square touches the middle of each side of its box, so the four corners lie outside
  // it and must be zero in colour as well as alpha.
  EXPECT_EQ(pixel_at(turned, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(turned, 141, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(turned, 0, 141), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(turned, 141, 141), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(turned, 71, 71), (Rgba{10, 20, 30, 255}));
  // Two rows below a right-angled tip the square is only about 4 pixels wide, so a turn about the
  // wrong centre would miss it.
  EXPECT_EQ(pixel_at(turned, 71, 2), (Rgba{10, 20, 30, 255}));  // the top corner of the turned square
}

TEST(RotateRgba, PositiveAnglesTurnClockwiseOnScreen) {
  // Top-left quarter red, the rest blue.
  RgbaRaster source = solid_raster(11, 11, Rgba{0, 0, 255, 255});
  for (uint32_t i = 0; i < 5; ++i) {
    for (uint32_t j = 0; j < 5; ++j) {
      // offset gives the index of a pixel's red byte and blue is 2 further on; green 0 and alpha
      // 255 already fit.
      source.pixels[source.offset(j, i)] = 255;
      source.pixels[source.offset(j, i) + 2] = 0;
    }
  }
  const RgbaRaster turned = rotate_rgba(source, std::numbers::pi_v<float> / 2.0f);
  // The cosine of the float nearest to π/2 is not exactly 0, so the size is not pinned. With 9
  // pixels the probes at 2 and width − 3 = 6 still fall in different quarters.
  ASSERT_GE(turned.width, 9u);
  ASSERT_GE(turned.height, 9u);
  const Rgba red{255, 0, 0, 255};
  EXPECT_EQ(pixel_at(turned, turned.width - 3, 2), red);  // top-left went to the top right
  // Red here would mean no turn, at the bottom left a counter-clockwise one and at the bottom
  // right a half turn.
  EXPECT_NE(pixel_at(turned, 2, 2), red);
  EXPECT_NE(pixel_at(turned, 2, turned.height - 3), red);
  EXPECT_NE(pixel_at(turned, turned.width - 3, turned.height - 3), red);
}

TEST(BlendRgbaOntoRgb, WeighsEachPixelByAlphaTimesOpacity) {
  // The weight is alpha / 255 × opacity, and each channel becomes source × weight + canvas × (1 −
  // weight), rounded. Alpha 128 at opacity 1 weighs 0.502, so red 200 over 100 gives 150.2, stored
  // as 150. A weight of zero, a negative opacity or NaN leaves the canvas as it was.
  const struct {
    Rgba source;
    Rgb canvas;
    float opacity;
    Rgb expected;
  } cases[] = {
      {{255, 0, 0, 255}, {0, 0, 0}, 0.5f, {128, 0, 0}},
      {{200, 100, 50, 128}, {100, 100, 100}, 1.0f, {150, 100, 75}},
      {{0, 0, 0, 255}, {255, 255, 255}, 0.25f, {191, 191, 191}},
      {{255, 0, 0, 255}, {0, 50, 0}, 2.0f, {255, 0, 0}},  // weights above 1 stop at 1
      {{255, 255, 255, 0}, {10, 20, 30}, 1.0f, {10, 20, 30}},
      {{255, 255, 255, 0}, {10, 20, 30}, 100.0f, {10, 20, 30}},
      {{255, 255, 255, 255}, {10, 20, 30}, 0.0f, {10, 20, 30}},
      {{255, 255, 255, 255}, {10, 20, 30}, -1.0f, {10, 20, 30}},
      {{255, 255, 255, 255}, {10, 20, 30}, kNaN, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    Rgb8Image canvas = solid_canvas(1, 1, c.canvas);
    blend_rgba_onto_rgb(canvas, solid_raster(1, 1, c.source), 0, 0, c.opacity);
    // The int conversion prints alpha as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(pixel_at(canvas, 0, 0), c.expected) << "opacity " << c.opacity << " alpha " << int{c.source[3]};
  }
}

TEST(BlendRgbaOntoRgb, DrawsOnlyTheOverlapWithTheCanvas) {
  const RgbaRaster white = solid_raster(4, 4, Rgba{255, 255, 255, 255});
  // The 4 × 4 raster at −2 covers −2..1, so 2 × 2 canvas pixels change; at (−1, 1) it covers
  // columns 0..2 and rows 1..2, which makes 6. At the largest int32_t, x + 4 no longer fits 32
  // bits, so that row catches an overlap that wraps round onto the canvas.
  const struct {
    int32_t x, y;
    int changed_pixels;
    std::pair<uint32_t, uint32_t> changed_corner;  // a canvas pixel that must change, when any does
  } cases[] = {
      {-2, -2, 4, {1, 1}},
      {2, 2, 1, {2, 2}},
      {0, 0, 9, {2, 2}},
      {-1, 1, 6, {2, 2}},
      {3, 0, 0, {}},
      {0, -4, 0, {}},
      {1'000'000, 0, 0, {}},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 0, {}},
      {std::numeric_limits<int32_t>::max(), 0, 0, {}},
  };
  for (const auto& c : cases) {
    Rgb8Image canvas = solid_canvas(3, 3, Rgb{0, 0, 0});
    blend_rgba_onto_rgb(canvas, white, c.x, c.y, 1.0f);
    int changed = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      // Opaque white at opacity 1 replaces a pixel entirely, so comparing with pure white counts
      // each drawn pixel and would miss a partly blended one.
      for (uint32_t j = 0; j < 3; ++j) changed += pixel_at(canvas, j, i) == Rgb{255, 255, 255} ? 1 : 0;
    }
    EXPECT_EQ(changed, c.changed_pixels) << "at " << c.x << ", " << c.y;
    if (c.changed_pixels > 0) {
      EXPECT_EQ(pixel_at(canvas, c.changed_corner.first, c.changed_corner.second), (Rgb{255, 255, 255}));
    }
  }
}

TEST(BlendRgbaOntoRgb, AnEmptyRasterLeavesTheCanvas) {
  Rgb8Image canvas = solid_canvas(2, 2, Rgb{1, 2, 3});
  blend_rgba_onto_rgb(canvas, RgbaRaster{}, 0, 0, 1.0f);
  EXPECT_EQ(canvas.pixels, solid_canvas(2, 2, Rgb{1, 2, 3}).pixels);
}

}  // namespace
}  // namespace engine
