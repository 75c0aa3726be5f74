// Watermark tool geometry: text and picture sizes, lattice steps, the angle threshold and the places of
// the anchor and free layouts.
#include "watermark/wm_tool_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// The size is the logical size in thousandths of the short side: 40 of 3000 gives 3000 × 40 / 1000
// = 120. Two limits then apply in turn. The logical size is held to 10..300 before the
// multiplication, and the result is raised to 10 pixels unless the short side itself is smaller,
// so 300 of 8 gives 2.4, then 10, then 8.
TEST(WmToolGeometry, TextSizeIsAShareOfTheShortSide) {
  struct Case {
    int32_t font_size_logical;
    uint32_t short_side;
    float px;
  };
  for (const Case& c : {
           Case{40, 3000, 120.0f},
           Case{5, 3000, 30.0f},     // read as 10
           Case{1000, 3000, 900.0f}, // read as 300
           Case{10, 500, 10.0f},     // 5 raised to 10
           Case{300, 20, 10.0f},     // 6 raised to 10
           Case{300, 8, 8.0f},       // below a short side of 10 the short side wins
           Case{40, 0, 1.0f},        // the short side counts as at least 1
       }) {
    EXPECT_FLOAT_EQ(tool_text_px(c.font_size_logical, c.short_side), c.px)
        << c.font_size_logical << " of " << c.short_side;
  }
}

// The rows fit a base of 0.32 × the short side held to 56..560, or 0.21 × the short side held to
// 36..360 when tiled. The percentage, held to 10..400, is applied after that limit, which is why
// 200% of 3000 reaches 1120 and is not cut at 560. For 50% of 1000 tiled: 210 × 0.5 = 105.
TEST(WmToolGeometry, PictureBoxesOfTheLayouts) {
  struct Case {
    int32_t percent;
    uint32_t short_side;
    bool tiled;
    float box;
  };
  for (const Case& c : {
           Case{100, 3000, false, 560.0f},
           Case{200, 3000, false, 1120.0f},
           Case{100, 300, false, 96.0f},
           Case{100, 100, false, 56.0f},
           Case{1, 3000, false, 56.0f},      // read as 10
           Case{1000, 300, false, 384.0f},   // read as 400
           Case{100, 3000, true, 360.0f},
           Case{100, 300, true, 63.0f},
           Case{100, 100, true, 36.0f},
           Case{50, 1000, true, 105.0f},
       }) {
    EXPECT_NEAR(tool_picture_box(c.percent, c.short_side, c.tiled), c.box, 0.001f)
        << c.percent << "% of " << c.short_side << (c.tiled ? " tiled" : "");
  }
}

// With m the longer side of the mark, columns are 1.95 × (m + gap) apart and rows 0.92 × (m +
// gap). For the 200 x 80 text the gap is 0.52 × 360 = 187.2, so 387.2 × 1.95 = 755.04 and 387.2 ×
// 0.92 = 356.224. For the 63 x 6 picture the gap is 34.65 and 0.92 × 97.65 = 89.838 is too tight,
// so the row floor 63 + 0.85 × 34.65 = 92.4525 wins.
TEST(WmToolGeometry, TileStepsOfTextAndPictures) {
  // Text: gap 0.52 × clamp(0.21 s, 36, 360); picture: gap 0.55 × box and rows at least m + 0.85 gap.
  struct Case {
    std::string what;
    TileSteps steps;
    float column;
    float row;
  };
  const std::vector<Case> cases = {
      {"text, 3000 short side, 200 x 80", tool_text_tile_steps(3000, 200, 80), 755.04f, 356.224f},
      {"text, 100 short side, 40 x 60", tool_text_tile_steps(100, 40, 60), 153.504f, 72.4224f},
      {"picture, box 63, 63 x 6", tool_picture_tile_steps(63.0f, 63, 6), 190.4175f, 92.4525f},
      {"picture, box 100, 20 x 100", tool_picture_tile_steps(100.0f, 20, 100), 302.25f, 146.75f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.steps.column, c.column, 0.01f) << c.what;
    EXPECT_NEAR(c.steps.row, c.row, 0.01f) << c.what;
  }
}

// The input is in degrees and the result in radians, and the threshold looks at the magnitude:
// -0.005 degrees is about -0.000087 radians and yields no angle at all, not a zero angle.
TEST(WmToolGeometry, AnglesBelowATenThousandthOfARadianAreIgnored) {
  EXPECT_EQ(tool_user_angle(0.0f), std::nullopt);
  EXPECT_EQ(tool_user_angle(0.001f), std::nullopt);
  EXPECT_EQ(tool_user_angle(-0.005f), std::nullopt);
  // An empty result falls back to 0, which lies outside the tolerance, so a missing angle fails
  // here too.
  EXPECT_NEAR(tool_user_angle(1.0f).value_or(0.0f), 0.017453292f, 1e-7f);
  EXPECT_NEAR(tool_user_angle(-90.0f).value_or(0.0f), -1.5707963f, 1e-6f);
}

TEST(WmToolGeometry, PlacesOfTheAnchorAndFreeLayouts) {
  struct Case {
    std::string what;
    RasterPosition at;
    RasterPosition expected;
  };
  // Anchored marks keep a margin of 16: cell 8 starts at 400 - 96 - 16 = 288. The last two sizes
  // are those after turning, placed around the unturned centre: (336, 260) less half of 48 x 96
  // gives (312, 212). Halves round away from zero, so 12.5 becomes 13 and -10.5 becomes -11. A
  // free picture is placed by its square box and centred in it, hence 24 = (96 - 48) / 2 at the
  // top edge.
  const std::vector<Case> cases = {
      {"anchor 0, unturned", tool_anchor_position(0, 400, 300, 96, 48, 96, 48), {16, 16}},
      {"anchor 8, unturned", tool_anchor_position(8, 400, 300, 96, 48, 96, 48), {288, 236}},
      {"anchor 4, unturned", tool_anchor_position(4, 400, 300, 96, 48, 96, 48), {152, 126}},
      {"anchor 12 reads as 8", tool_anchor_position(12, 400, 300, 96, 48, 96, 48), {288, 236}},
      {"anchor 8, turned keeps the centre", tool_anchor_position(8, 400, 300, 96, 48, 48, 96), {312, 212}},
      {"anchor 0, turned larger", tool_anchor_position(0, 400, 300, 96, 48, 103, 101), {13, -11}},
      {"free text centre", tool_free_text_position(400, 300, 100, 50, 0.5f, 0.5f), {150, 125}},
      {"free text clamped to the edges", tool_free_text_position(400, 300, 100, 50, 1.5f, -1.0f), {300, 0}},
      {"free text larger than the photo", tool_free_text_position(400, 300, 500, 50, 1.0f, 1.0f), {-100, 250}},
      {"free picture centre", tool_free_picture_position(400, 300, 96.0f, 96, 48, 0.5f, 0.5f), {152, 126}},
      {"free picture right edge", tool_free_picture_position(400, 300, 96.0f, 96, 48, 1.5f, -1.0f), {304, 24}},
      {"free picture turned wider than its box", tool_free_picture_position(400, 300, 96.0f, 107, 107, 0.0f, 0.0f),
       {-6, -6}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.at, c.expected) << c.what << ": " << c.at.x << ", " << c.at.y;
}

}  // namespace
}  // namespace engine
