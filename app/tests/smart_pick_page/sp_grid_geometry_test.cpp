// The photo grid's numbers and texts: columns and cell widths for window widths and target sizes, masonry
// tile heights and hover preview sizes from stored dimensions, the issue chips, and the size and
// dimension texts of the information bar.
#include <gtest/gtest.h>

#include "smart_pick/page/grid/sp_grid_geometry.h"

namespace {

TEST(SpGridGeometryTest, ColumnsFillTheWindowLessItsInsetsAndGaps) {
  struct Case {
    double window;
    int extent;
    int count;
    double cell;
  };
  // The window loses 20 px of insets, and each gap takes 10 px: 1300 at 300 leaves 1280, and four
  // columns with three gaps give (1280 - 30) / 4 = 312.5. At 100 the count stops at six although
  // more would fit; at 900 the wide window still gets two columns, while 250 px gets one.
  for (const Case& row : {Case{1300, 300, 4, 312.5}, Case{1300, 600, 2, 635}, Case{250, 300, 1, 230},
                          Case{1300, 100, 6, (1280 - 50) / 6.0}, Case{1300, 900, 2, 635}, Case{220, 200, 1, 200}}) {
    EXPECT_EQ(spGridColumns(row.window, row.extent), (SpGridColumns{row.count, row.cell}))
        << row.window << " px at " << row.extent;
  }
}

TEST(SpGridGeometryTest, StoredDimensionsGiveTileHeightsAndPreviewSizesElseSquares) {
  struct Case {
    std::optional<std::int64_t> width, height;
    double tile;
    QSizeF preview;
  };
  // A tile 200 wide takes the photo's proportions, so 4000×3000 gives 200 * 3000 / 4000 = 150. In
  // these previews the shorter side comes out at 300. A missing or zero dimension gives squares.
  for (const Case& row : {Case{4000, 3000, 150, QSizeF(400, 300)}, Case{3000, 4000, 200.0 * 4 / 3, QSizeF(300, 400)},
                          Case{500, 500, 200, QSizeF(300, 300)}, Case{std::nullopt, 3000, 200, QSizeF(300, 300)},
                          Case{0, 3000, 200, QSizeF(300, 300)}, Case{4000, std::nullopt, 200, QSizeF(300, 300)}}) {
    EXPECT_DOUBLE_EQ(spMasonryTileHeight(200, row.width, row.height), row.tile);
    EXPECT_EQ(spHoverPreviewSize(row.width, row.height), row.preview);
  }
}

TEST(SpGridGeometryTest, ChipsNameEachIssueOnceInTheirOrder) {
  SpImage photo;
  EXPECT_TRUE(spIssueChipTexts(photo).isEmpty());
  // Blur is marked by both the analysis and the user yet yields one chip, and the chips keep their
  // own order, not that of these assignments.
  photo.aiBlur = true;
  photo.mBlur = true;
  photo.mDuplicate = true;
  photo.aiClosedEye = true;
  photo.aiUnderexposure = true;
  EXPECT_EQ(spIssueChipTexts(photo), (QStringList{QStringLiteral("闭眼"), QStringLiteral("模糊"), QStringLiteral("欠曝"),
                                                  QStringLiteral("重复")}));
}

TEST(SpGridGeometryTest, FileSizesAndDimensionsReadAsTheInformationBarShowsThem) {
  struct Case {
    std::optional<std::int64_t> bytes;
    const char* text;
  };
  // The rows sit on the unit edges. Kilobytes lose their decimal from 10240 bytes on, while 10239
  // still rounds to "10.0 KB". The unit is chosen before rounding, so 1048575 reads "1024 KB", not
  // "1.00 MB". Zero is a real size; a missing or negative one is a dash.
  for (const Case& row : {Case{std::nullopt, "—"}, Case{-1, "—"}, Case{0, "0 B"}, Case{1023, "1023 B"},
                          Case{1024, "1.0 KB"}, Case{10239, "10.0 KB"}, Case{10240, "10 KB"}, Case{1048575, "1024 KB"},
                          Case{1048576, "1.00 MB"}, Case{12 * 1048576 + 524288, "12.50 MB"}}) {
    EXPECT_EQ(spFileSizeText(row.bytes), QString::fromUtf8(row.text)) << row.text;
  }
  EXPECT_EQ(spDimensionsText(4000, 3000), QStringLiteral("4000×3000"));
  EXPECT_EQ(spDimensionsText(std::nullopt, 3000), QStringLiteral("—"));
  EXPECT_EQ(spDimensionsText(0, 0), QStringLiteral("—"));
}

}  // namespace
