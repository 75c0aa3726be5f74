// Drawing the watermark tool's watermark at full resolution: anchor, free and tiled layouts of pictures
// and text, the user's angle, and what is left out or refused.
#include "watermark/wm_tool_watermark.h"

#include <gtest/gtest.h>

#include <string>

#include "watermark/cjk_font.h"
#include "watermark/feature_test_support.h"
#include "watermark/text_line.h"
#include "watermark/watermark_font.h"

namespace engine {
namespace {

using testing::kOpaqueRed;
using testing::PixelBox;
using testing::Rgb;

// Type 0 selects text and 1 a picture. Full opacity and 100 percent scale leave the mark's own
// colour and base size to be compared, and the cell index is left at its default, which the tests
// below rely on to land in cell 0.
WmToolExportJson tool_settings(int32_t type, int32_t layout) {
  WmToolExportJson settings;
  settings.mark.wm_type = type;
  settings.mark.wm_layout = layout;
  settings.mark.wm_opacity = 100;
  settings.mark.wm_text_color = 0xFF000000;  // black
  settings.font_size_logical = 100;
  settings.image_scale_percent = 100;
  settings.jpg_quality = 100;
  return settings;
}

class WmToolWatermarkTest : public ::testing::Test {
 protected:
  WmToolExportJson picture(int32_t layout, const std::string& path) const {
    WmToolExportJson settings = tool_settings(1, layout);
    settings.mark.wm_image_path = path;
    return settings;
  }
  static WmToolExportJson text(int32_t layout, const std::string& content) {
    WmToolExportJson settings = tool_settings(0, layout);
    settings.mark.wm_text = content;
    return settings;
  }

  // Each call draws in place on a fresh grey canvas, so cases cannot affect one another. A refusal
  // comes back as the error, without the photo.
  static std::expected<Rgb8Image, EngineError> drawn(const WmToolExportJson& settings,
                                                     FontFinder find_font = find_cjk_font) {
    Rgb8Image photo = testing::grey_canvas();
    if (auto result = draw_tool_watermark(photo, settings, find_font); !result) return std::unexpected(result.error());
    return photo;
  }
  // The result is empty both when drawing failed and when no pixel changed. Only the failure is
  // also recorded as a test failure, so callers still have to check the box before using it.
  static std::optional<PixelBox> drawn_box(const WmToolExportJson& settings) {
    const auto photo = drawn(settings);
    EXPECT_TRUE(photo) << photo.error().text();
    return photo ? testing::changed_box(testing::grey_canvas(), *photo) : std::nullopt;
  }
  // Must stay declared before the picture path below, whose initialiser writes a file into this
  // folder.
  testing::TempFolder folder_;
  // 20 × 10: fitted to the box 96 of a 400 × 300 photo it is 96 × 48.
  const std::string red_ = testing::write_picture(folder_, "red.png", 20, 10, kOpaqueRed);
};

// Boxes are left, top, right, bottom with the last two exclusive: the 96 × 48 picture at (16, 16)
// ends at 112 and 64. At half size it is 48 × 24 and cell 4 starts at (400 - 48) / 2 = 176 and
// (300 - 24) / 2 = 138. Free positions beyond 0..1 stop at the edges, and the picture sits in the
// middle of its 96 pixel square, which is where the 24 comes from.
TEST_F(WmToolWatermarkTest, PicturesInAnchorCellsAndFreePositions) {
  struct Case {
    std::string what;
    int32_t layout;
    int32_t index;
    int32_t scale;
    float x;
    float y;
    int32_t opacity;
    PixelBox box;
    Rgb colour;
  };
  const std::vector<Case> cases = {
      {"cell 0", 0, 0, 100, 0, 0, 100, {16, 16, 112, 64}, {255, 0, 0}},
      {"cell 8", 0, 8, 100, 0, 0, 100, {288, 236, 384, 284}, {255, 0, 0}},
      {"cell 4 at half size", 0, 4, 50, 0, 0, 100, {176, 138, 224, 162}, {255, 0, 0}},
      {"unknown layout is a cell", 7, 8, 100, 0, 0, 100, {288, 236, 384, 284}, {255, 0, 0}},
      {"cell 8 at half opacity", 0, 8, 100, 0, 0, 50, {288, 236, 384, 284}, {192, 64, 64}},
      {"free centre", 2, 0, 100, 0.5f, 0.5f, 100, {152, 126, 248, 174}, {255, 0, 0}},
      {"free beyond the edges", 2, 0, 100, 1.5f, -1.0f, 100, {304, 24, 400, 72}, {255, 0, 0}},
      {"opacity above 100", 2, 0, 100, 0.0f, 0.0f, 400, {0, 24, 96, 72}, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    WmToolExportJson settings = picture(c.layout, red_);
    settings.mark.wm_grid_index = c.index;
    settings.image_scale_percent = c.scale;
    settings.custom_norm_x = c.x;
    settings.custom_norm_y = c.y;
    settings.mark.wm_opacity = c.opacity;
    const auto photo = drawn(settings);
    ASSERT_TRUE(photo) << c.what << ": " << photo.error().text();
    EXPECT_EQ(testing::changed_box(testing::grey_canvas(), *photo), c.box) << c.what;
    // The corner pixel is the strictest sample, since a soft or shifted edge would show there
    // first. At half opacity, (192, 64, 64) lies midway between the pure red and a mid grey of
    // about 128.
    EXPECT_EQ(testing::pixel_at(*photo, c.box.left, c.box.top), c.colour) << c.what;
  }
}

// A quarter turn either way swaps the sides from 96 × 48 to 48 × 96 while the centre stays put.
// The tolerance of one pixel allows for rounding and edge smoothing.
TEST_F(WmToolWatermarkTest, ATurnedPictureKeepsTheCentreOfItsCell) {
  for (const float angle : {90.0f, -90.0f}) {
    WmToolExportJson settings = picture(0, red_);
    settings.mark.wm_grid_index = 4;
    settings.angle_deg = angle;
    const auto box = drawn_box(settings);
    ASSERT_TRUE(box) << angle;
    // Unturned the picture covers 152..248 × 126..174, centred on (200, 150).
    EXPECT_NEAR((box->left + box->right) / 2.0, 200.0, 1.0) << angle;
    EXPECT_NEAR((box->top + box->bottom) / 2.0, 150.0, 1.0) << angle;
    EXPECT_NEAR(box->right - box->left, 48, 1) << angle;
    EXPECT_NEAR(box->bottom - box->top, 96, 1) << angle;
  }
  // This angle lies under the threshold for turning, so the box has to match the unturned one
  // exactly, with no tolerance.
  WmToolExportJson barely = picture(0, red_);
  barely.angle_deg = 0.001f;
  EXPECT_EQ(drawn_box(barely), (PixelBox{16, 16, 112, 64}));
}

// The user's angle is added to a fixed 45 degrees: 45 makes the bar upright and -45 makes it
// level. An upright bar gives runs of about 6 across and 63 down; on the diagonal a cut through
// the 6 pixel thickness is about 6 × 1.41 = 8.5 both ways. The upper limits also show that
// neighbouring tiles do not run into each other.
TEST_F(WmToolWatermarkTest, TiledPicturesTurnByFortyFiveDegreesPlusTheUsersAngle) {
  // A 40 × 4 bar fitted to the tiled box 63 is 63 × 6; its runs of changed pixels show its direction.
  const std::string bar = testing::write_picture(folder_, "bar.png", 40, 4, kOpaqueRed);
  struct Case {
    float angle;
    uint32_t least_across, most_across, least_down, most_down;
  };
  for (const Case& c : {
           Case{0.0f, 4, 12, 4, 12},   // diagonal
           Case{45.0f, 4, 9, 55, 64},  // upright
           Case{-45.0f, 55, 64, 4, 9}, // level
       }) {
    WmToolExportJson settings = picture(1, bar);
    settings.angle_deg = c.angle;
    const auto photo = drawn(settings);
    ASSERT_TRUE(photo) << photo.error().text();
    const testing::ChangedRuns runs = testing::longest_changed_runs(testing::grey_canvas(), *photo);
    EXPECT_GE(runs.longest_across, c.least_across) << c.angle;
    EXPECT_LE(runs.longest_across, c.most_across) << c.angle;
    EXPECT_GE(runs.longest_down, c.least_down) << c.angle;
    EXPECT_LE(runs.longest_down, c.most_down) << c.angle;
    // Even the emptiest quarter of the photo must hold marks, which shows that the lattice covers
    // the whole photo and not just one part of it.
    EXPECT_GT(testing::fewest_changed_in_a_quarter(*photo), 100u) << c.angle;
  }
}

TEST_F(WmToolWatermarkTest, TextIsSizedByTheShortSideAndPlaced) {
  // fontSizeLogical 100 on a short side of 300: 30 pixels per em.
  auto font = WatermarkFont::load(find_cjk_font().value_or(std::vector<uint8_t>{}));
  ASSERT_TRUE(font) << font.error();
  // This line, rendered separately, is the yardstick for the drawn boxes, so the test does not
  // depend on the metrics of whichever font is installed.
  const auto raster = render_text_line(*font, "样片 Proof", 30.0f, {0, 0, 0});
  ASSERT_TRUE(raster);

  // The tab and the trailing spaces must not widen or shift the mark: its box has to match the
  // yardstick, which was rendered without them.
  const auto cell = drawn_box(text(0, "\t样片 Proof  "));
  ASSERT_TRUE(cell);
  EXPECT_NEAR(cell->left, 16, 1);
  EXPECT_NEAR(cell->top, 16, 1);
  EXPECT_NEAR(cell->right, 16 + raster->width, 1);
  EXPECT_NEAR(cell->bottom, 16 + raster->height, 1);

  // At (1, 1) the text ends at the photo's right and bottom edges instead of being centred on the
  // corner, so its full width stays visible.
  WmToolExportJson corner = text(2, "样片 Proof");
  corner.custom_norm_x = 1.0f;
  corner.custom_norm_y = 1.0f;
  const auto free = drawn_box(corner);
  ASSERT_TRUE(free);
  EXPECT_NEAR(free->right, 400, 1);
  EXPECT_NEAR(free->bottom, 300, 1);
  EXPECT_NEAR(free->right - free->left, raster->width, 1);

  const auto tiled = drawn(text(1, "样片"));
  ASSERT_TRUE(tiled) << tiled.error().text();
  EXPECT_GT(testing::fewest_changed_in_a_quarter(*tiled), 100u);
}

// The settings carry both a text and a picture, so only the type can decide. Unknown types such as
// 2 and -1 draw the picture, recognised by its exact box in cell 0.
TEST_F(WmToolWatermarkTest, TheTypeChoosesTextOnlyAtZero) {
  WmToolExportJson both = picture(0, red_);
  both.mark.wm_text = "样片";
  both.mark.wm_type = 0;
  const auto as_text = drawn_box(both);
  ASSERT_TRUE(as_text);
  EXPECT_NE(*as_text, (PixelBox{16, 16, 112, 64}));
  for (const int32_t type : {1, 2, -1}) {
    both.mark.wm_type = type;
    EXPECT_EQ(drawn_box(both), (PixelBox{16, 16, 112, 64})) << type;
  }
}

// Having nothing to draw counts as success: the call returns no error and the photo is unchanged.
// This covers blank text, including the full-width space U+3000, a finder that yields no font, and
// a picture path that is unset or leads to no file.
TEST_F(WmToolWatermarkTest, WatermarksLeftOutWithoutAnError) {
  struct Case {
    std::string what;
    WmToolExportJson settings;
    FontFinder find_font;
  };
  WmToolExportJson no_path = picture(0, red_);
  no_path.mark.wm_image_path.reset();
  const std::vector<Case> cases = {
      {"empty text", text(0, ""), find_cjk_font},
      {"white space only", text(1, " \u3000\n"), find_cjk_font},
      {"no text at all", tool_settings(0, 0), find_cjk_font},
      {"no font installed", text(0, "样片"), testing::no_font},
      {"no picture path", no_path, find_cjk_font},
      {"picture file gone", picture(2, (folder_.path() / "gone.png").string()), find_cjk_font},
  };
  for (const Case& c : cases) {
    const auto photo = drawn(c.settings, c.find_font);
    ASSERT_TRUE(photo) << c.what << ": " << photo.error().text();
    EXPECT_EQ(testing::changed_box(testing::grey_canvas(), *photo), std::nullopt) << c.what;
  }
}

// Unlike a missing font or picture, one that is present but unreadable is refused.
TEST_F(WmToolWatermarkTest, AnUnparseableFontAndAnUndecodablePictureAreErrors) {
  const auto font = drawn(text(0, "样片"), testing::junk_font);
  ASSERT_FALSE(font);
  // Searching backwards from position 0 can only match at the start, so this checks the prefix;
  // the next check requires some detail after it.
  EXPECT_EQ(font.error().message.rfind("font parse: ", 0), 0u) << font.error().text();
  EXPECT_GT(font.error().message.size(), std::string("font parse: ").size());

  const std::string junk = folder_.write("junk.png", std::vector<uint8_t>(64, 7));
  // The message has to name the picture file in the anchor, tiled and free layouts alike, so that
  // the user can tell which file to replace.
  for (const int32_t layout : {0, 1, 2}) {
    const auto picture_error = drawn(picture(layout, junk));
    ASSERT_FALSE(picture_error) << layout;
    EXPECT_NE(picture_error.error().text().find(junk), std::string::npos) << picture_error.error().text();
  }
}

}  // namespace
}  // namespace engine
