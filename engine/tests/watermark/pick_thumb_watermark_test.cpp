// Drawing the thumbnail watermark: anchor and tiled layouts of pictures and text, opacity, and the
// cases that leave the watermark out.
#include "watermark/pick_thumb_watermark.h"

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "watermark/cjk_font.h"
#include "watermark/feature_test_support.h"

namespace engine {
namespace {

using testing::kOpaqueRed;
using testing::PixelBox;
using testing::Rgb;

// Type 1 selects a picture. Layout 0 anchors it in the cell given by index, 1 tiles it; opacity is
// a percentage.
PickThumbWmJson picture_settings(const std::string& path, int32_t layout, int32_t index, int32_t opacity) {
  PickThumbWmJson settings;
  settings.enabled = true;
  settings.mark.wm_type = 1;
  settings.mark.wm_layout = layout;
  settings.mark.wm_grid_index = index;
  settings.mark.wm_opacity = opacity;
  settings.mark.wm_image_path = path;
  return settings;
}

// Type 0 selects text, at full opacity so that the drawn pixels stand out clearly from the grey.
PickThumbWmJson text_settings(const std::string& text, int32_t layout, int32_t index) {
  PickThumbWmJson settings;
  settings.enabled = true;
  settings.mark.wm_type = 0;
  settings.mark.wm_layout = layout;
  settings.mark.wm_grid_index = index;
  settings.mark.wm_opacity = 100;
  settings.mark.wm_text = text;
  settings.mark.wm_text_color = 0x80000000;  // black; the alpha byte plays no part
  return settings;
}

class PickThumbWatermarkTest : public ::testing::Test {
 protected:
  // A 20 × 10 red picture: fitted to the grid unit 78 of a 400 × 300 thumbnail it is 78 × 39.
  std::string red_picture() const { return testing::write_picture(folder_, "red.png", 20, 10, kOpaqueRed); }
  // A 40 × 4 bar: its runs of changed pixels show how the tiles are turned.
  std::string bar_picture() const { return testing::write_picture(folder_, "bar.png", 40, 4, kOpaqueRed); }

  // Works on a fresh copy, so the shared grey canvas stays untouched for the comparison. The
  // default finder uses the installed Chinese font, which the text tests therefore need.
  static Rgb8Image drawn(const PickThumbWmJson& settings, FontFinder find_font = find_cjk_font) {
    Rgb8Image thumbnail = testing::grey_canvas();
    draw_pick_thumb_watermark(thumbnail, settings, find_font);
    return thumbnail;
  }

  testing::TempFolder folder_;
};

// In cell 4 the 78 × 39 picture starts at (400 - 78) / 2 = 161 and at 130.5, rounded to 131. In
// cell 8 it ends 8 pixels short of the right and bottom edges, at 392 and 292. Indices outside 0
// to 8 go to the nearest end, so -3 acts as 0 and 12 as 8. Opacity 50 mixes red with grey 128:
// (255 + 128) / 2 rounds to 192 and (0 + 128) / 2 is 64; 150 acts as 100.
TEST_F(PickThumbWatermarkTest, APictureSitsInItsAnchorCellWithTheOpacity) {
  struct Case {
    int32_t index;
    int32_t opacity;
    std::optional<float> grid_fraction;
    PixelBox box;
    Rgb colour;
  };
  const std::string path = red_picture();
  for (const Case& c : {
           Case{0, 100, {}, {8, 8, 86, 47}, {255, 0, 0}},
           Case{4, 100, {}, {161, 131, 239, 170}, {255, 0, 0}},
           Case{8, 100, {}, {314, 253, 392, 292}, {255, 0, 0}},
           Case{-3, 100, {}, {8, 8, 86, 47}, {255, 0, 0}},
           Case{12, 100, {}, {314, 253, 392, 292}, {255, 0, 0}},
           Case{4, 50, {}, {161, 131, 239, 170}, {192, 64, 64}},
           Case{4, 150, {}, {161, 131, 239, 170}, {255, 0, 0}},
           // Fraction 0.1 gives 30, below the floor: the unit is 56, the picture 56 × 28.
           Case{0, 100, 0.1f, {8, 8, 64, 36}, {255, 0, 0}},
       }) {
    PickThumbWmJson settings = picture_settings(path, 0, c.index, c.opacity);
    settings.wm_thumb_grid_short_side_frac = c.grid_fraction;
    const Rgb8Image thumbnail = drawn(settings);
    // The box must match exactly, so both the size and the position are fixed to the pixel.
    EXPECT_EQ(testing::changed_box(testing::grey_canvas(), thumbnail), c.box)
        << "cell " << c.index << " at " << c.opacity;
    // Reads the outermost corner pixel, so the picture must have its full colour right up to its
    // edge.
    EXPECT_EQ(testing::pixel_at(thumbnail, c.box.left, c.box.top), c.colour) << "cell " << c.index;
  }
}

TEST_F(PickThumbWatermarkTest, TiledPicturesAreTurnedByFortyFiveDegreesAndCoverTheThumbnail) {
  // Serves as the control: the same bar in the anchor layout shows the long run that an unturned
  // bar leaves.
  const Rgb8Image anchored = drawn(picture_settings(bar_picture(), 0, 4, 100));
  const testing::ChangedRuns straight = testing::longest_changed_runs(testing::grey_canvas(), anchored);
  EXPECT_EQ(straight.longest_across, 78u);  // the bar fitted to the grid unit, unturned

  // Tiles use their own unit, 300 × 0.17 = 51, which is why the bar is shorter here than in the
  // anchor cell.
  const Rgb8Image tiled = drawn(picture_settings(bar_picture(), 1, 4, 100));
  const testing::ChangedRuns diagonal = testing::longest_changed_runs(testing::grey_canvas(), tiled);
  // A bar 51 long and 5 thick at 45 degrees crosses rows and columns in short runs only.
  EXPECT_GE(diagonal.longest_across, 4u);
  // A band 5 thick cut at 45 degrees is about 5 × 1.41 = 7 pixels across; the upper bound leaves
  // room for soft edges and would catch an unturned bar.
  EXPECT_LE(diagonal.longest_across, 10u);
  EXPECT_LE(diagonal.longest_down, 10u);
  // Short runs alone would also fit a single tile, so each quarter has to hold changed pixels too.
  EXPECT_GT(testing::fewest_changed_in_a_quarter(tiled), 200u);
}

TEST_F(PickThumbWatermarkTest, TextIsFittedToTheUnitAndPlacedInItsCell) {
  // Grid unit 78 on 400 × 300: the text's longer side becomes 78 in cell 0 (margin 8) or 8 (right, bottom).
  const Rgb8Image first = drawn(text_settings("  样片 Proof \n", 0, 0));
  // The settings' text has blanks and a line break around it; had they counted towards the width,
  // the visible glyphs would miss the expected left and right edges.
  const auto box = testing::changed_box(testing::grey_canvas(), first);
  ASSERT_TRUE(box);
  // Glyph edges are soft and do not fill their box exactly, hence a tolerance of 2 pixels instead
  // of equality.
  EXPECT_NEAR(box->left, 8, 2);
  EXPECT_NEAR(box->top, 8, 2);
  EXPECT_NEAR(box->right, 86, 2);
  // The text is wider than it is high, so fitting its longer side to 78 must leave it well under
  // 39 high below the margin of 8.
  EXPECT_LT(box->bottom, 47u);

  const auto last = testing::changed_box(testing::grey_canvas(), drawn(text_settings("样片 Proof", 0, 8)));
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->right, 392, 2);
  EXPECT_NEAR(last->bottom, 292, 2);
  // The width is checked as well, since the right and bottom edges alone would not show the scale.
  EXPECT_NEAR(last->right - last->left, 78, 2);
}

TEST_F(PickThumbWatermarkTest, TiledTextCoversTheThumbnail) {
  const Rgb8Image tiled = drawn(text_settings("样片", 1, 0));
  EXPECT_GT(testing::fewest_changed_in_a_quarter(tiled), 100u);
}

// A watermark that cannot be made must leave the thumbnail without a single changed pixel, with no
// exception reaching the caller.
TEST_F(PickThumbWatermarkTest, WatermarksThatCannotBeMadeAreLeftOut) {
  struct Case {
    std::string what;
    PickThumbWmJson settings;
    FontFinder find_font;
  };
  const std::string path = red_picture();
  // The picture variants start from settings that do draw and spoil one thing, so the spoiled
  // value is what stops the drawing.
  auto disabled = picture_settings(path, 0, 4, 100);
  disabled.enabled = false;
  auto no_path = picture_settings(path, 0, 4, 100);
  no_path.mark.wm_image_path.reset();
  auto not_a_picture = picture_settings(folder_.write("junk.png", std::vector<uint8_t>(64, 7)), 0, 4, 100);
  // The ideographic space U+3000 counts as white space too. Cases that are not about fonts get the
  // working finder, so a missing font cannot be the reason for an empty result.
  const std::vector<Case> cases = {
      {"disabled", disabled, find_cjk_font},
      {"opacity 0", picture_settings(path, 0, 4, 0), find_cjk_font},
      {"opacity -5", picture_settings(path, 1, 4, -5), find_cjk_font},
      {"no picture path", no_path, find_cjk_font},
      {"picture that does not decode", not_a_picture, find_cjk_font},
      {"white space only", text_settings(" \t\u3000 ", 0, 4), find_cjk_font},
      {"no text", text_settings("", 1, 4), find_cjk_font},
      {"no font installed", text_settings("样片", 0, 4), testing::no_font},
      {"font that does not parse", text_settings("样片", 1, 4), testing::junk_font},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::changed_box(testing::grey_canvas(), drawn(c.settings, c.find_font)), std::nullopt) << c.what;
  }
}

TEST_F(PickThumbWatermarkTest, AMissingPictureIsLoggedOnlyInTheAnchorLayout) {
  // The folder exists but this file is not created in it.
  const std::string missing = (folder_.path() / "gone.png").string();
  testing::LogCapture log;
  // The silent tiled layout goes first: the log gathers lines from both calls, so emptiness can be
  // checked only before the anchored call writes its warning.
  EXPECT_EQ(testing::changed_box(testing::grey_canvas(), drawn(picture_settings(missing, 1, 4, 100))), std::nullopt);
  EXPECT_TRUE(log.lines_containing("水印图不存在").empty());
  EXPECT_EQ(testing::changed_box(testing::grey_canvas(), drawn(picture_settings(missing, 0, 4, 100))), std::nullopt);
  const auto lines = log.lines_containing("[pick_watermark] 水印图不存在: " + missing);
  // One drawing must warn once, not once for each attempt to use the picture.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[WARN] vexilo_ai_native::common::pick_watermark"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace engine
