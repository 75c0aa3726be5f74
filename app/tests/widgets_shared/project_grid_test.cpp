/*
 * Checks the measure of the project grid, the scheduler that holds a change of columns until the
 * frame ends, and the lazy grid widget, where both effects are seen together. The fixture's card
 * factory records the index and cell of each card it builds, so a test clears that record, resizes
 * the grid or changes its item count, and reads what was built anew. Sending the posted events
 * stands for the end of a frame.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/project_grid_layout.h"

namespace {

TEST(ProjectGridLayout, ColumnsAndCellSizes) {
  struct Case {
    double available;
    int columns;
    double cellWidth;
  };
  // Columns are added while cells stay at least 200 wide with gaps of 20: 3 × 200 + 2 × 20 = 640
  // gives three, while 639 leaves two of (639 - 20) / 2 = 309.5. Below 200 one column remains,
  // down to a width of 0.
  const Case cases[] = {{640, 3, 200}, {639, 2, 309.5}, {150, 1, 150}, {0, 1, 0}, {200, 1, 200}, {420, 2, 200}};
  for (const Case& c : cases) {
    const ProjectGridMeasure measured = measureProjectGrid(c.available, 260);
    EXPECT_EQ(measured.layout.columns, c.columns) << c.available;
    EXPECT_DOUBLE_EQ(measured.cellWidth, c.cellWidth) << c.available;
    EXPECT_DOUBLE_EQ(measured.layout.aspectRatio, 200.0 / 260) << c.available;
  }
  EXPECT_DOUBLE_EQ(measureProjectGrid(640, 260).rowHeight, 260);
  EXPECT_DOUBLE_EQ(measureProjectGrid(639, 260).rowHeight, 309.5 * 260 / 200);
  EXPECT_EQ(projectGridAvailableWidth(680), 640);
  // 20 of padding on each side would leave -10 of 30, so the result stops at 0.
  EXPECT_EQ(projectGridAvailableWidth(30), 0);
  EXPECT_EQ(projectGridKey(3, 12), QStringLiteral("lazy_grid_3_12"));
}

TEST(ProjectGridLayout, SchedulerAdoptsFirstAtOnceAndChangesAtTheFrameEnd) {
  using Offer = ProjectGridLayoutScheduler::Offer;
  ProjectGridLayoutScheduler scheduler;
  EXPECT_FALSE(scheduler.flushPending());
  EXPECT_EQ(scheduler.offer({2, 0.5}), Offer::AdoptedNow);
  EXPECT_EQ(scheduler.offer({2, 0.5}), Offer::Dropped);
  EXPECT_EQ(scheduler.offer({3, 0.5}), Offer::Pending);
  EXPECT_EQ(scheduler.offer({4, 0.5}), Offer::Pending);
  // Pending offers do not touch the current layout; flushPending() adopts the last of them.
  EXPECT_EQ(scheduler.current()->columns, 2);
  EXPECT_TRUE(scheduler.flushPending());
  EXPECT_EQ(scheduler.current()->columns, 4);  // the last change of the frame
  EXPECT_FALSE(scheduler.flushPending());
  // A width that returns to the current column count within the frame cancels the change.
  EXPECT_EQ(scheduler.offer({3, 0.5}), Offer::Pending);
  EXPECT_EQ(scheduler.offer({4, 0.5}), Offer::Dropped);
  EXPECT_FALSE(scheduler.flushPending());
  EXPECT_EQ(scheduler.current()->columns, 4);
}

class LazyProjectListGridTest : public testing::Test {
 protected:
  void build(int count, int width, int height = 600) {
    grid = std::make_unique<LazyProjectListGrid>(count, 260, [this](int index, QSizeF cell) {
      builds.push_back({index, cell});
      return std::make_unique<QLabel>(QString::number(index));
    });
    grid->resize(width, height);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  }
  static void endOfFrame() { QCoreApplication::sendPostedEvents(); }

  struct Build {
    int index;
    QSizeF cell;
  };
  std::unique_ptr<LazyProjectListGrid> grid;
  std::vector<Build> builds;
};

TEST_F(LazyProjectListGridTest, BuildsCardsForTheirCellsAndOnlyNearTheView) {
  // 680 wide: 640 inside the padding, 3 columns of 200 × 260; the scroll bar stays off the measure.
  grid = std::make_unique<LazyProjectListGrid>(90, 260, [this](int index, QSizeF cell) {
    builds.push_back({index, cell});
    return std::make_unique<QLabel>(QString::number(index));
  });
  // Set before the grid is shown and first built, which build() leaves no room for.
  grid->scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->resize(680, 600);
  grid->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  ASSERT_EQ(grid->currentLayout()->columns, 3);
  EXPECT_DOUBLE_EQ(grid->rowHeight(), 260);
  EXPECT_DOUBLE_EQ(grid->buildAheadExtent(), 780);
  ASSERT_FALSE(builds.empty());
  EXPECT_EQ(builds.front().cell, QSizeF(200, 260));
  // Visible 600 plus 780 ahead: rows starting before 1380 (rows 0..4 at 280 each), 15 cards.
  const std::vector<int> built = grid->builtIndexes();
  EXPECT_EQ(built.size(), 15u);
  EXPECT_EQ(built.back(), 14);
  // Card 4 is column 1 of row 1: x = 20 + 200 + 20 and y = 260 + 20, with no padding above the
  // first row.
  EXPECT_EQ(grid->card(4)->geometry(), QRect(240, 280, 200, 260));

  // Wider within three columns: the cards are built again for their new size.
  builds.clear();
  grid->resize(740, 600);
  ASSERT_FALSE(builds.empty());
  // 740 - 40 = 700 of room, (700 - 40) / 3 = 220 wide, and 220 × 260 / 200 = 286 high.
  EXPECT_EQ(builds.front().cell, QSizeF(220, 286));
  EXPECT_EQ(grid->card(0)->size(), QSize(220, 286));
}

TEST_F(LazyProjectListGridTest, ColumnChangeShowsOneFrameLaterAsAFreshGrid) {
  // 520 - 40 = 480 fits two columns; the 760 below gives 720, enough for three but short of the
  // 860 that four need.
  build(10, 520);
  ASSERT_EQ(grid->currentLayout()->columns, 2);
  const QString before = grid->gridKey();
  grid->resize(760, 600);
  EXPECT_EQ(grid->currentLayout()->columns, 2);  // still the old grid during this frame
  EXPECT_EQ(grid->gridKey(), before);
  endOfFrame();
  EXPECT_EQ(grid->currentLayout()->columns, 3);
  EXPECT_EQ(grid->gridKey(), QStringLiteral("lazy_grid_3_10"));

  builds.clear();
  // A new count takes effect at once, with no end of frame awaited.
  grid->setItemCount(11);
  EXPECT_EQ(grid->gridKey(), QStringLiteral("lazy_grid_3_11"));
  EXPECT_FALSE(builds.empty());  // every card was built anew
  EXPECT_EQ(builds.front().index, 0);
}

}  // namespace
