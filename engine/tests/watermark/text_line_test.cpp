// Watermark text drawn with the installed Noto Sans CJK font: coverage, colour, baseline and widths.
#include "watermark/text_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "watermark/raster_test_support.h"
#include "watermark/system_fonts/font_database.h"
#include "watermark/system_fonts/fontconfig_scan.h"

namespace engine {
namespace {

using testing::pixel_at;

// Draws short texts with a real font and checks the pixels against the metrics of single glyphs.
// The font bytes come from the installed fonts by way of FontDatabase, and the suite loads them
// once into a WatermarkFont that its tests share. Expected widths and heights are derived from
// what rasterise reports, not fixed in advance, so they hold for another release of the font.
// Tolerances of a pixel or so allow for rounding to whole pixels.
constexpr float kPx = 48.0f;
constexpr TextColour kRed{255, 0, 0};
// A private-use character that no installed font draws.
constexpr char kMissingCharacter[] = "\U000F0000";

std::vector<uint8_t> noto_sans_cjk_bytes() {
  const FontDatabase database(scan_installed_fonts());
  const FontFace* face = database.best_match(FontQuery{"Noto Sans CJK SC"});
  // Empty bytes make WatermarkFont::load fail, so a missing font is reported once, by the set-up's
  // message.
  if (face == nullptr) return {};
  return read_face_file(*face).value_or(std::vector<uint8_t>{});
}

// Covered rows of the columns [first, last): the first and last row index with non-zero alpha.
std::optional<std::pair<uint32_t, uint32_t>> covered_rows(const RgbaRaster& raster, uint32_t first, uint32_t last) {
  std::optional<std::pair<uint32_t, uint32_t>> rows;
  for (uint32_t i = 0; i < raster.height; ++i) {
    for (uint32_t j = first; j < last; ++j) {
      if (pixel_at(raster, j, i)[3] == 0) continue;
      // The first covered row sets both ends and later ones move only the second: covered rows 2,
      // 3 and 7 give {2, 7}, so gaps between them do not show.
      rows = rows ? std::pair(rows->first, i) : std::pair(i, i);
      // One covered pixel settles the row.
      break;
    }
  }
  return rows;
}

class TextLineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto font = WatermarkFont::load(noto_sans_cjk_bytes());
    // Must stop here on failure, because the next line moves the font out of the result.
    ASSERT_TRUE(font.has_value()) << "fonts-noto-cjk is a set-up package: " << font.error();
    font_.emplace(std::move(*font));
  }
  static void TearDownTestSuite() { font_.reset(); }

  static RgbaRaster render(const std::string& text, float px = kPx) {
    auto raster = render_text_line(*font_, text, px, kRed);
    // An ASSERT would not compile in a function that returns a value, so a failure is recorded and
    // the caller goes on with an empty raster.
    EXPECT_TRUE(raster.has_value()) << text;
    return raster.value_or(RgbaRaster{});
  }

  static std::optional<WatermarkFont> font_;
};

std::optional<WatermarkFont> TextLineTest::font_;

TEST_F(TextLineTest, ChineseGlyphsAreDrawnAFullEmWide) {
  for (const char32_t character : {U'水', U'印', U'中', U'文'}) {
    const uint32_t glyph = font_->glyph_index(character);
    // Index 0 is the glyph for missing characters, so anything else means the font has this one.
    EXPECT_NE(glyph, 0u) << static_cast<uint32_t>(character);
    const GlyphBitmap bitmap = font_->rasterise(glyph, kPx);
    EXPECT_GT(bitmap.width, kPx / 2);
    EXPECT_GT(bitmap.height, kPx / 2);
    EXPECT_EQ(bitmap.coverage.size(), size_t{bitmap.width} * bitmap.height);
    // Full coverage occurs inside strokes, so a glyph of nothing but faint edge pixels would fail.
    EXPECT_GT(std::count(bitmap.coverage.begin(), bitmap.coverage.end(), 255), 20);
    EXPECT_NEAR(bitmap.advance, kPx, 0.5f);
  }
}

TEST_F(TextLineTest, CoveredPixelsCarryTheTextColourInATightBox) {
  const RgbaRaster raster = render("水印 Ag");
  size_t covered = 0;
  for (uint32_t i = 0; i < raster.height; ++i) {
    for (uint32_t j = 0; j < raster.width; ++j) {
      const testing::Rgba pixel = pixel_at(raster, j, i);
      if (pixel[3] == 0) {
        ASSERT_EQ(pixel, (testing::Rgba{0, 0, 0, 0})) << j << ", " << i;
      } else {
        // Coverage goes into alpha alone; the colour stays at full strength even on soft edges and
        // is not multiplied by it.
        ASSERT_EQ(pixel, (testing::Rgba{255, 0, 0, pixel[3]})) << j << ", " << i;
        ++covered;
      }
    }
  }
  EXPECT_GT(covered, raster.width * raster.height / 8);
  // Cut to the glyphs: the outer rows and columns all hold coverage.
  EXPECT_TRUE(covered_rows(raster, 0, 1).has_value());
  EXPECT_TRUE(covered_rows(raster, raster.width - 1, raster.width).has_value());
  EXPECT_EQ(covered_rows(raster, 0, raster.width), std::pair(0u, raster.height - 1));
}

TEST_F(TextLineTest, WidthGrowsByTheAdvanceOfEachCharacter) {
  const float advance = font_->rasterise(font_->glyph_index(U'a'), kPx).advance;
  uint32_t previous = 0;
  for (const std::string text : {"a", "aa", "aaa", "aaaa"}) {
    const uint32_t width = render(text).width;
    EXPECT_GT(width, previous) << text;
    if (previous != 0) {
      // The first and last glyph's side gaps are the same in both texts, so they cancel and the
      // difference is one advance.
      EXPECT_NEAR(static_cast<float>(width - previous), advance, 1.0f) << text;
    }
    previous = width;
  }
  // Two more ideographs add an em of 48 each, 96 in all, less 2 pixels for rounding.
  EXPECT_GT(render("水印水印").width, render("水印").width + kPx * 2 - 2);
}

TEST_F(TextLineTest, LettersRestOnTheBaselineAndDescendersReachTheLastRow) {
  const GlyphBitmap a = font_->rasterise(font_->glyph_index(U'a'), kPx);
  const GlyphBitmap g = font_->rasterise(font_->glyph_index(U'g'), kPx);
  const RgbaRaster raster = render("ag");
  // The line box reaches from the g's bottom to the a's or g's top.
  const int32_t top = std::max(a.ymin + static_cast<int32_t>(a.height), g.ymin + static_cast<int32_t>(g.height));
  // ymin counts upwards from the baseline, so the g's is negative. With a top of 26 and a g.ymin
  // of −10 the box has 36 rows: row 25 is the last above the baseline and rows 26 to 35 lie below
  // it.
  ASSERT_EQ(static_cast<int32_t>(raster.height), top - g.ymin);
  const uint32_t baseline_row = static_cast<uint32_t>(top - 1);  // the pixels just above the baseline

  // The left third lies within the a and the right quarter within the g, so neither range picks up
  // the other letter.
  const auto a_rows = covered_rows(raster, 0, raster.width / 3);
  ASSERT_TRUE(a_rows.has_value());
  EXPECT_NEAR(static_cast<double>(a_rows->second), baseline_row, 1.0);
  const auto g_rows = covered_rows(raster, raster.width - raster.width / 4, raster.width);
  ASSERT_TRUE(g_rows.has_value());
  EXPECT_EQ(g_rows->second, raster.height - 1);
  EXPECT_GT(g_rows->second, baseline_row + kPx / 8);
}

TEST_F(TextLineTest, TheIdeographicFullStopStandsLowAtTheBaseline) {
  const RgbaRaster raster = render("水印。");
  // The stop is the last and rightmost glyph.
  const GlyphBitmap stop = font_->rasterise(font_->glyph_index(U'。'), kPx);
  // A width of 0 would make the column range below empty and the test meaningless.
  ASSERT_GT(stop.width, 0u);
  // The box ends at the rightmost glyph's edge, so its last stop.width columns hold the stop.
  const auto stop_rows = covered_rows(raster, raster.width - stop.width, raster.width);
  ASSERT_TRUE(stop_rows.has_value());
  EXPECT_GT(stop_rows->first, raster.height / 2);
  const auto ideograph_rows = covered_rows(raster, 0, raster.width / 3);
  ASSERT_TRUE(ideograph_rows.has_value());
  EXPECT_LT(ideograph_rows->first, raster.height / 4);
}

TEST_F(TextLineTest, AMissingCharacterIsDrawnAsGlyphZeroAndAdvancesThePen) {
  ASSERT_EQ(font_->glyph_index(U'\U000F0000'), 0u);
  const float advance = font_->rasterise(0, kPx).advance;
  ASSERT_GT(advance, 0.0f);
  const uint32_t without = render("HH").width;
  const uint32_t with = render(std::string("H") + kMissingCharacter + "H").width;
  // The two texts differ only by the missing character, so whatever the H glyphs add cancels out.
  EXPECT_NEAR(static_cast<float>(with - without), advance, 1.0f);
}

TEST_F(TextLineTest, LargerSizesDrawLargerText) {
  const RgbaRaster small = render("水印", 24.0f);
  const RgbaRaster large = render("水印", 96.0f);
  // The size ratio is 96 / 24 = 4, which also multiplies the small raster's rounding: 2 pixels
  // there already make 8 here.
  EXPECT_NEAR(static_cast<double>(large.width), 4.0 * small.width, 8.0);
  EXPECT_NEAR(static_cast<double>(large.height), 4.0 * small.height, 8.0);
}

TEST_F(TextLineTest, NothingVisibleGivesNoRaster) {
  const struct {
    std::string text;
    float px;
  } cases[] = {
      {"水印", 0.0f},
      {"水印", -12.0f},
      {"水印", std::numeric_limits<float>::quiet_NaN()},
      {"", kPx},
      {"   ", kPx},
  };
  // Calls render_text_line directly because render treats a missing raster as a failure. Spaces
  // advance the pen but cover nothing, so they count as nothing visible.
  for (const auto& c : cases) EXPECT_FALSE(render_text_line(*font_, c.text, c.px, kRed).has_value()) << c.px;
}

TEST(WatermarkFont, RejectsBytesThatAreNoFont) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(64, 0x5A)}) {
    const auto font = WatermarkFont::load(bytes);
    ASSERT_FALSE(font.has_value());
    // The set-up above prints this text when the font cannot be loaded, so it must say something.
    EXPECT_FALSE(font.error().empty());
  }
}

}  // namespace
}  // namespace engine
