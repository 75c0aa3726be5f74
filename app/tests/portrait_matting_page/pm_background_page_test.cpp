// The backgrounds on screen: the checkerboard's cell size and colours, presets painted as their colour or
// gradient, and the swatch grid clicked through the window as a user does.
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/page/pm_background_swatch_grid.h"
#include "portrait_matting/page/pm_checkerboard_painter.h"
#include "portrait_matting/page/pm_matting_background.h"

namespace {

// Checks the background picker from its arithmetic up to its pixels. Size calculations are
// compared with tables of cases, painters draw into an image whose pixels are sampled, and the
// swatch grid is shown as a window, clicked and grabbed. The grid reports a pick by signal, while
// the selected index is set from outside.
TEST(PmSwatchGridFit, TheGridTakesWhatThePanelLeavesUpTo600AndScrollsBeyondIt) {
  // The height of one row: four swatches share the width less 6, so each is 65.5 wide, and
  // dividing by the aspect ratio 0.742 gives about 88.3. Rows are 8 apart, so eight of them need 8
  // × 88.3 + 7 × 8, about 762.
  const double row = (268.0 - 6) / 4 / 0.742;
  struct Case {
    int presets;
    double width, available, height;
    bool scrolls;
  };
  // The expected heights keep 210 of the available space back: 760 leaves 550, and 100 leaves
  // nothing. The fourth case leaves exactly what two rows need, and an exact fit does not scroll.
  const Case cases[] = {
      {32, 268, 760, 550, true},           // 8 rows want 762: the panel leaves 550
      {32, 268, 2000, 600, true},          // never more than 600
      {4, 268, 760, row, false},           // one row fits
      {8, 268, 210 + 2 * row + 8, 2 * row + 8, false},
      {32, 0, 760, 0, false},              // no width: no rows
      {0, 268, 760, 0, false},             // no presets
      {32, 268, 100, 0, true},             // nothing left
  };
  for (const Case& c : cases) {
    const PmSwatchGridFit fit = pmSwatchGridFit(c.presets, c.width, c.available);
    EXPECT_NEAR(fit.height, c.height, 1e-9) << c.presets << " " << c.width << " " << c.available;
    EXPECT_EQ(fit.scrolls, c.scrolls) << c.presets << " " << c.width << " " << c.available;
  }
}

TEST(PmCheckerboard, CellSizeGrowsWithLongAreas) {
  struct Case {
    double cell;
    QSizeF area;
    double expected;
  };
  // The results fit a limit of 360 cells along the width: 3600 / 360 raises a cell of 6 to 10,
  // while 300 leaves it at 6. A cell of zero or less counts as 8, which 7200 / 360 = 20 then
  // exceeds.
  const Case cases[] = {{6, {3600, 100}, 10}, {6, {300, 100}, 6}, {0, {300, 100}, 8}, {-2, {7200, 10}, 20}};
  for (const Case& entry : cases) {
    EXPECT_DOUBLE_EQ(PortraitMattingCheckerboardPainter::effectiveCellSize(entry.cell, entry.area), entry.expected)
        << entry.area.width();
  }
}

TEST(PmCheckerboard, SquaresAlternateFromAWhiteTopLeft) {
  QImage image(3600, 100, QImage::Format_RGB32);
  // Red is in neither square colour, so a spot left unpainted would show up.
  image.fill(Qt::red);
  QPainter painter(&image);
  PortraitMattingCheckerboardPainter{.cellSize = 6}.paint(painter, QSizeF(3600, 100));
  painter.end();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::white)) << "cells of 10";
  EXPECT_EQ(image.pixelColor(10, 0), QColor(0xCC, 0xCC, 0xCC));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
  // A square is white when column plus row is even; 359 + 9 = 368 is.
  EXPECT_EQ(image.pixelColor(3599, 99), QColor(Qt::white)) << "column 359, row 9: the last cell, cut to the area";
}

TEST(PmMattingBackground, PresetsPaintTheirColourOrGradient) {
  QImage image(100, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  pmPaintMattingBackground(painter, QRectF(0, 0, 100, 100), pmBackgroundPresetAt(3), 8);
  EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
  // Painted over the white of the first preset, across the same rectangle.
  pmPaintMattingBackground(painter, QRectF(0, 0, 100, 100), pmBackgroundPresetAt(13), 8);
  EXPECT_EQ(image.pixelColor(50, 0).blue(), 0xCC) << "blue-white runs from the top";
  EXPECT_GT(image.pixelColor(50, 99).red(), 0xC0);
  painter.end();
}

class PmSwatchGridTest : public ::testing::Test {
 protected:
  // The height is derived from the width, so that the rows fit in the window and can be clicked.
  void SetUp() override {
    grid.resize(280, grid.heightForWidth(280));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }
  // The grid is its own window, so cell rectangles already are window coordinates and need no
  // mapping.
  void click(int index) {
    QTest::mouseClick(grid.windowHandle(), Qt::LeftButton, {}, grid.cellRect(index).center().toPoint());
  }
  PmBackgroundSwatchGrid grid;
};

TEST_F(PmSwatchGridTest, ClicksPickAnotherBackgroundOnlyWithACurrentPhoto) {
  QSignalSpy picked(&grid, &PmBackgroundSwatchGrid::backgroundPicked);
  click(5);
  EXPECT_EQ(picked.count(), 0) << "no current photo";
  // Setting an index also stands for having a current photo; until then clicks are ignored.
  grid.setSelectedIndex(5);
  click(5);
  EXPECT_EQ(picked.count(), 0) << "the selected one";
  click(31);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.front().front().toInt(), 31);
  const QImage shown = grid.grab().toImage();
  // Taken after the click on 31, so the frame still around 5 shows that a pick does not move the
  // selection by itself. Widget coordinates are used as image pixels, which agree at a device
  // pixel ratio of 1.
  EXPECT_EQ(shown.pixelColor(grid.cellRect(5).topLeft().toPoint() + QPoint(1, 1)), QColor(0x00, 0xE6, 0x4B));
  EXPECT_EQ(shown.pixelColor(grid.cellRect(3).center().toPoint() - QPoint(0, 10)), QColor(Qt::white));
}

}  // namespace
