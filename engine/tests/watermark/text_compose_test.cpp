// Placing rasterised glyphs on one baseline: the line box, the colour and overlapping glyphs.
#include <gtest/gtest.h>

#include <vector>

#include "watermark/raster_test_support.h"
#include "watermark/text_line.h"

namespace engine {
namespace {

using testing::pixel_at;
using testing::Rgba;

constexpr TextColour kGreen{0, 200, 10};

PlacedGlyph solid_glyph(int32_t x, int32_t ymin, uint32_t width, uint32_t height, uint8_t coverage) {
  return {x, ymin, width, height, std::vector<uint8_t>(size_t{width} * height, coverage)};
}

TEST(TextColourFromArgb, TakesRedGreenBlueAndIgnoresAlpha) {
  const struct {
    uint32_t argb;
    uint8_t red, green, blue;
  } cases[] = {
      {0x80FF0000u, 255, 0, 0},
      {0xFF123456u, 0x12, 0x34, 0x56},
      {0x00ABCDEFu, 0xAB, 0xCD, 0xEF},
  };
  for (const auto& c : cases) {
    const TextColour colour = text_colour_from_argb(c.argb);
    EXPECT_EQ(colour.red, c.red) << std::hex << c.argb;
    EXPECT_EQ(colour.green, c.green) << std::hex << c.argb;
    EXPECT_EQ(colour.blue, c.blue) << std::hex << c.argb;
  }
}

TEST(ComposeTextRaster, StandsGlyphsOnOneBaselineInTheirCommonBox) {
  // A 1 × 3 glyph on the baseline and a 1 × 2 descender reaching 2 below it, 2 pixels further on.
  const std::vector<PlacedGlyph> glyphs{solid_glyph(0, 0, 1, 3, 255), solid_glyph(2, -2, 1, 2, 90)};
  const RgbaRaster raster = compose_text_raster(glyphs, kGreen).value();
  ASSERT_EQ(std::pair(raster.width, raster.height), std::pair(3u, 5u));
  for (uint32_t row = 0; row < 5; ++row) {
    const bool on_first = row <= 2;  // rows 0..2: above the baseline, row 2 just above it
    const bool on_second = row >= 3;
    const Rgba first = on_first ? Rgba{0, 200, 10, 255} : Rgba{0, 0, 0, 0};
    const Rgba second = on_second ? Rgba{0, 200, 10, 90} : Rgba{0, 0, 0, 0};
    EXPECT_EQ(pixel_at(raster, 0, row), first) << row;
    EXPECT_EQ(pixel_at(raster, 1, row), (Rgba{0, 0, 0, 0})) << row;
    EXPECT_EQ(pixel_at(raster, 2, row), second) << row;
  }
}

TEST(ComposeTextRaster, ALaterGlyphsCoverageWinsWhereGlyphsOverlap) {
  PlacedGlyph later{1, 0, 2, 1, {50, 0}};
  const std::vector<PlacedGlyph> glyphs{solid_glyph(0, 0, 2, 1, 100), later};
  const RgbaRaster raster = compose_text_raster(glyphs, kGreen).value();
  ASSERT_EQ(std::pair(raster.width, raster.height), std::pair(3u, 1u));
  EXPECT_EQ(pixel_at(raster, 0, 0)[3], 100);
  EXPECT_EQ(pixel_at(raster, 1, 0)[3], 50);                  // overwritten by the later glyph
  EXPECT_EQ(pixel_at(raster, 2, 0), (Rgba{0, 0, 0, 0}));      // zero coverage never writes
}

TEST(ComposeTextRaster, StartsTheBoxAtTheLeftmostGlyphEdge) {
  // A first glyph that reaches left of the pen origin, and a far one above the baseline.
  const std::vector<PlacedGlyph> glyphs{solid_glyph(-3, -1, 2, 1, 255), solid_glyph(5, 4, 1, 1, 255)};
  const RgbaRaster raster = compose_text_raster(glyphs, kGreen).value();
  ASSERT_EQ(std::pair(raster.width, raster.height), std::pair(9u, 6u));
  EXPECT_EQ(pixel_at(raster, 0, 5)[3], 255);
  EXPECT_EQ(pixel_at(raster, 8, 0)[3], 255);
  EXPECT_EQ(pixel_at(raster, 8, 5)[3], 0);
}

TEST(ComposeTextRaster, NoGlyphsGiveNoRaster) { EXPECT_FALSE(compose_text_raster({}, kGreen).has_value()); }

}  // namespace
}  // namespace engine
