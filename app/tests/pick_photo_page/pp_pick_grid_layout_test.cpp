// The pick grid's pure layout: columns and widths from the window, margins with and without the dock,
// square and masonry placement, identity keys and the cells a scrolled band shows.
#include <gtest/gtest.h>

#include <random>

#include "pick_photo/page/grid/pp_pick_grid_layout.h"

namespace {

// Sets just the columns and the cell width and leaves the rest at its defaults, from which the
// expected positions get their margins and gaps of 15.
PpPickGridGeometry columnsOf(int columns, double cellWidth) {
  PpPickGridGeometry geometry;
  geometry.columns = columns;
  geometry.cellWidth = cellWidth;
  return geometry;
}

// The cells share what is left after a margin of 15 on each side and a gap of 15 between columns:
// 1280 with four columns leaves 1280 - 30 - 45 = 1205, or 301.25 each.
TEST(PpPickGridGeometry, ColumnsAndCellWidthFollowTheWindowAndTheThumbnailSize) {
  struct Case {
    int window;
    int size;
    bool dock;
    int columns;
    double cellWidth;
    double bottom;
  };
  // A thumbnail size of 300 gives one column at 599 and two at 600. At 250 not even one fits, yet
  // one column remains with a cell of 250 - 30 = 220. The dock raises the bottom margin from 15 to
  // 55.
  for (const Case& c : {Case{1280, 300, false, 4, 301.25, 15}, Case{1280, 600, true, 2, 617.5, 55},
                        Case{250, 300, false, 1, 220, 15}, Case{599, 300, true, 1, 569, 55},
                        Case{600, 300, false, 2, 277.5, 15}}) {
    SCOPED_TRACE(testing::Message() << c.window << " at " << c.size);
    const PpPickGridGeometry geometry = PpPickGridGeometry::of(c.window, c.size, c.dock);
    EXPECT_EQ(geometry.columns, c.columns);
    EXPECT_DOUBLE_EQ(geometry.cellWidth, c.cellWidth);
    EXPECT_DOUBLE_EQ(geometry.bottomMargin, c.bottom);
  }
}

TEST(PpPickGridLayout, AMasonryCellFollowsTheStoredProportionsAndAnUnknownSideIsSquare) {
  struct Case {
    QSize stored;
    double height;
  };
  for (const Case& c : {Case{{4000, 6000}, 450}, Case{{6000, 4000}, 200}, Case{{0, 500}, 300}, Case{{600, 0}, 300},
                        Case{{-5, 10}, 300}}) {
    SCOPED_TRACE(testing::Message() << c.stored.width() << "x" << c.stored.height());
    // A width of 300 scales the height: 4000 by 6000 gives 300 × 6000 / 4000 = 450. A zero or
    // negative side has no usable ratio, so the cell is 300 high.
    const PpPickGridLayout layout = PpPickGridLayout::masonry(columnsOf(1, 300), {c.stored});
    ASSERT_EQ(layout.cells().size(), 1u);
    EXPECT_DOUBLE_EQ(layout.cells()[0].height(), c.height);
    EXPECT_EQ(layout.cells()[0].topLeft(), QPointF(15, 15));
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 15 + c.height + 15);
  }
}

TEST(PpPickGridLayout, MasonryPutsEachCellIntoTheColumnThatEndsHighestAndTheLeftmostOnATie) {
  // Column width 100: the heights below are 200, 100, 100, 50, 100 and 100.
  const std::vector<QSize> sizes{{100, 200}, {100, 100}, {100, 100}, {100, 50}, {100, 100}, {100, 100}};
  // A cell starts 15 below the end of its column. After the first row the columns end at 215, 115
  // and 115, so the next cell lands at 130 in column 1.
  const PpPickGridLayout layout = PpPickGridLayout::masonry(columnsOf(3, 100), sizes);
  struct Place {
    double left;
    double top;
  };
  const Place expected[] = {{15, 15}, {130, 15}, {245, 15},  // one in each column
                            {130, 130},                      // columns 1 and 2 both end at 130: the leftmost
                            {245, 130},                      // column 2 now ends highest
                            {130, 195}};                     // column 1 (195) before column 0 (230) and 2 (245)
  // Stops the test before the loop could index past a shorter list.
  ASSERT_EQ(layout.cells().size(), std::size(expected));
  for (std::size_t index = 0; index < std::size(expected); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(layout.cells()[index].topLeft(), QPointF(expected[index].left, expected[index].top));
  }
  EXPECT_DOUBLE_EQ(layout.contentHeight(), 295 + 15);  // column 1 ends lowest: 195 + 100
}

TEST(PpPickGridLayout, TheSquareGridFillsRowsOfCellsAsHighAsWide) {
  PpPickGridGeometry geometry = PpPickGridGeometry::of(1280, 300, true);
  const PpPickGridLayout layout = PpPickGridLayout::square(geometry, 6);
  ASSERT_EQ(layout.cells().size(), 6u);
  for (const QRectF& cell : layout.cells()) EXPECT_DOUBLE_EQ(cell.height(), cell.width());
  // With four columns index 3 is the last cell of the first row and index 4 opens the second.
  EXPECT_EQ(layout.cells()[3].topLeft(), QPointF(15 + 3 * (301.25 + 15), 15));
  EXPECT_EQ(layout.cells()[4].topLeft(), QPointF(15, 15 + 301.25 + 15));
  // Only the bottom margin, here 55 for the dock, follows the last row, without another gap: 687.5
  // in all.
  EXPECT_DOUBLE_EQ(layout.contentHeight(), 15 + 301.25 + 15 + 301.25 + 55);
  // An empty grid keeps its top and bottom margins.
  EXPECT_DOUBLE_EQ(PpPickGridLayout::square(geometry, 0).contentHeight(), 15 + 55);
}

TEST(PpPickGridLayout, TheIdentityKeyNamesTheLayoutAndWhatRenewsIt) {
  struct Case {
    int layout;
    std::uint64_t epoch;
    int fit;
    int columns;
    int count;
    const char* key;
  };
  // The masonry key (layout 0) holds epoch, fit, columns and count, so a change in any of them
  // gives a new key. The square key (layout 1) holds epoch and fit alone and stays the same when
  // columns or count change.
  for (const Case& c : {Case{0, 3, 1, 4, 200, "pp_ms_3_1_4_200"}, Case{0, 4, 1, 4, 200, "pp_ms_4_1_4_200"},
                        Case{0, 3, 0, 2, 199, "pp_ms_3_0_2_199"}, Case{1, 3, 1, 4, 200, "pp_sq_3_1"},
                        Case{1, 3, 0, 2, 7, "pp_sq_3_0"}})
    EXPECT_EQ(ppPickGridIdentityKey(c.layout, c.epoch, c.fit, c.columns, c.count), QString::fromLatin1(c.key));
}

TEST(PpPickGridLayout, ABandShowsExactlyTheCellsThatMeetIt) {
  // A fixed seed repeats the same sizes on each run, so a failure can be reproduced.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> side(1, 60);
  std::vector<QSize> sizes;
  for (int index = 0; index < 500; ++index) sizes.emplace_back(side(random) * 100, side(random) * 100);
  // One photo of unknown size among the others, which takes a square cell.
  sizes[17] = QSize(0, 0);
  const PpPickGridLayout layout = PpPickGridLayout::masonry(PpPickGridGeometry::of(1500, 300, false), sizes);
  // The bands include one starting just above the first cell at 15, one starting inside the bottom
  // margin, where no cell reaches, and one wholly past the end.
  for (double top : {0.0, 14.0, 800.0, 12345.5, layout.contentHeight() - 10, layout.contentHeight() + 100}) {
    const double bottom = top + 900;
    std::vector<int> expected;
    for (int index = 0; index < static_cast<int>(layout.cells().size()); ++index) {
      const QRectF& cell = layout.cells()[static_cast<std::size_t>(index)];
      // The expected list comes from testing every cell in index order, so cellsIn must return
      // ascending indexes. Both comparisons are strict: a cell that merely touches the band's edge
      // is left out.
      if (cell.bottom() > top && cell.top() < bottom) expected.push_back(index);
    }
    EXPECT_EQ(layout.cellsIn(top, bottom), expected) << "band from " << top;
  }
  EXPECT_TRUE(layout.cellsIn(layout.contentHeight(), layout.contentHeight() + 500).empty());
}

}  // namespace
