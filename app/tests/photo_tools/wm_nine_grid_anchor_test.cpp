// The watermark position picker in a shown window: a click on each cell reports that cell, a click in a
// gap or a press dragged to another cell reports none, and the pixels show the selected and hovered cells.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "page/component/common/app_style.h"
#include "photo_tools/page/wm_nine_grid_anchor.h"
#include "pt_dialog_input.h"

namespace test_support {
namespace {

class WmNineGridAnchorTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 200);
    anchor = new WmNineGridAnchor(4, [this](int cell) { taps.push_back(cell); }, &window);
    anchor->move(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QRgb shown(QPoint local) { return window.grab().toImage().pixel(anchor->mapTo(&window, local)); }

  QWidget window;
  WmNineGridAnchor* anchor = nullptr;
  std::vector<int> taps;
};

TEST_F(WmNineGridAnchorTest, EachCellReportsItsIndexRowByRow) {
  for (int cell = 0; cell < 9; ++cell) ptClickOn(anchor, WmNineGridAnchor::cellRect(cell).center());
  EXPECT_EQ(taps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(WmNineGridAnchorTest, GapsAndDraggedPressesReportNothing) {
  const QRect first = WmNineGridAnchor::cellRect(0);
  ptClickOn(anchor, QPoint(first.right() + 1, first.center().y()));  // the gap between cells 0 and 1
  ptDragOn(anchor, first.center(), WmNineGridAnchor::cellRect(8).center());
  EXPECT_TRUE(taps.empty());
}

TEST_F(WmNineGridAnchorTest, SelectedCellIsLighterAndHoveredCellOutlined) {
  const QPoint centre = WmNineGridAnchor::cellRect(4).center();
  const QPoint corner = WmNineGridAnchor::cellRect(0).center();
  EXPECT_GT(qGray(shown(centre)), qGray(shown(corner)) + 60);
  anchor->setSelected(12);
  EXPECT_EQ(anchor->selected(), 8);
  EXPECT_GT(qGray(shown(WmNineGridAnchor::cellRect(8).center())), qGray(shown(centre)) + 60);

  const QRect hovered = WmNineGridAnchor::cellRect(2);
  QTest::mouseMove(window.windowHandle(), ptInWindow(anchor, hovered.center()));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(hovered.topLeft()) & 0xFFFFFF, app_style::kAccentGreen & 0xFFFFFF);
  EXPECT_NE(shown(WmNineGridAnchor::cellRect(1).topLeft()) & 0xFFFFFF, app_style::kAccentGreen & 0xFFFFFF);
}

}  // namespace
}  // namespace test_support
