// Finding the watermark font: the family order, unreadable files and the installed Noto font.
#include "watermark/cjk_font.h"

#include <gtest/gtest.h>

#include "image/file_bytes.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "watermark/watermark_font.h"

namespace engine {
namespace {

// Matched as part of a log line, so the level and the module name around it are checked
// separately.
constexpr char kNoFontWarning[] = "[pick_watermark] 未找到系统中文字体，文字水印跳过";

FontFace face_of(const std::string& family, const std::string& path) {
  FontFace face;
  face.families = {family};
  face.path = path;
  return face;
}

class CjkFontTest : public ::testing::Test {
 protected:
  // A stand-in font file whose bytes name it.
  std::string file(const std::string& name) const {
    // Writing the name as content lets a test tell from the returned bytes which file was chosen.
    return folder_.write(name, std::vector<uint8_t>(name.begin(), name.end()));
  }
  static std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

  testing::TempFolder folder_;
};

// The faces are listed in an order that differs from the expected choice, so taking the first
// installed face would fail. Noto wins over a Source Han listed before it, and YaHei over a Noto
// listed before it.
TEST_F(CjkFontTest, TakesTheFirstFamilyOfTheSearchOrder) {
  const struct {
    std::vector<FontFace> faces;
    std::string expected;
  } cases[] = {
      {{face_of("Source Han Sans SC", file("source_han")), face_of("Noto Sans CJK SC", file("noto"))}, "noto"},
      {{face_of("Noto Sans CJK SC", file("noto")), face_of("Microsoft YaHei", file("yahei")),
        face_of("PingFang SC", file("pingfang"))},
       "yahei"},
      {{face_of("Hiragino Sans GB", file("hiragino")), face_of("Microsoft YaHei UI", file("yahei_ui"))}, "yahei_ui"},
      // A face whose file cannot be read is passed over.
      {{face_of("Microsoft YaHei", (folder_.path() / "gone.ttc").string()), face_of("PingFang SC", file("pingfang"))},
       "pingfang"},
  };
  for (const auto& c : cases) {
    // The finder returns the file's content, not its path, so the bytes are compared; finding no
    // font shows up as an empty optional.
    EXPECT_EQ(find_cjk_font_in(FontDatabase(c.faces)), std::optional(bytes_of(c.expected))) << c.expected;
  }
}

TEST_F(CjkFontTest, WarnsWhenNoChineseFamilyIsInstalled) {
  // Capturing has to begin before the search, or the warning would be missed.
  const testing::LogCapture log;
  // Noto Sans is a prefix of the family Noto Sans CJK SC, so this also checks that a partial
  // family name does not count as a match.
  const FontDatabase latin_only({face_of("DejaVu Sans", file("dejavu")), face_of("Noto Sans", file("noto_latin"))});
  EXPECT_FALSE(find_cjk_font_in(latin_only).has_value());
  const auto warnings = log.lines_containing(kNoFontWarning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("WARN"), std::string::npos);
  EXPECT_NE(warnings[0].find("vexilo_ai_native::common::pick_watermark"), std::string::npos);
}

// Uses the fonts of the machine it runs on, unlike the tests above, and so needs the Noto CJK
// package installed.
TEST_F(CjkFontTest, FindsTheInstalledNotoFontAndItLoads) {
  const testing::LogCapture log;
  const auto bytes = find_cjk_font();
  ASSERT_TRUE(bytes.has_value()) << "fonts-noto-cjk is a set-up package";
  EXPECT_TRUE(log.lines_containing(kNoFontWarning).empty());
  auto font = WatermarkFont::load(*bytes);
  ASSERT_TRUE(font.has_value()) << font.error();
  // Glyph 0 is the font's placeholder for characters it lacks, so another index proves that the
  // face really covers Chinese.
  EXPECT_NE(font->glyph_index(U'水'), 0u);
}

}  // namespace
}  // namespace engine
