// The eraser's protection layer and panel: drag sizes and clamping, the right button, shape toggles and
// hints, numbering after a deletion, tiles' sizes and the pointer passing through while drawing is off.
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "ogp_tools_test_pointer.h"
#include "ogp_tools_test_viewport.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "optimal_group_photo/tools/ogp_region_list_tile.h"
#include "optimal_group_photo/tools/ogp_shape_toggle_button.h"

namespace {

// The layer over a 400 × 300 photo shown at scale 1 from the top left, with a host that keeps the shape
// and the regions as the controller does: adding a region clears the shape.
struct OgpTestProtectionPage {
  // Must come before `overlay`, whose initializer takes its address. As the Qt parent it also
  // deletes the overlay, so the raw pointer below needs no delete.
  QWidget area;
  OgpEraserProtectionOverlay* overlay = new OgpEraserProtectionOverlay(&area);
  // The host's own state. A test may change it freely, but the overlay sees nothing until apply()
  // or choose() hands it over.
  OgpEraserProtectionOverlayInputs in;
  // Ids only grow and are not reused after a deletion, unlike the tile numbers, which follow the
  // position in the list.
  std::int64_t nextId = 1;
  bool spaceHeld = false;

  OgpTestProtectionPage() {
    // The area is 100 pixels wider and higher than the photo, which leaves room for drags that end
    // outside the photo but still on the layer.
    area.resize(500, 400);
    overlay->setGeometry(area.rect());
    in.width = 400;
    in.height = 300;
    // At scale 1 with no offset a point on the layer is the same point in the photo, so most tests
    // can compare drag coordinates with region rectangles directly.
    in.viewportTransform = ogpToolsTestTransform(1, QPointF(), QSizeF(400, 300), QSizeF(500, 400));
    // The callbacks capture `this`. That holds because the QWidget member makes the struct
    // impossible to copy or move.
    in.onShape = [this](std::optional<OgpEraserProtectionShape> shape) {
      in.shape = shape;
      apply();
    };
    in.onAddRegion = [this](OgpEraserProtectionShape shape, QRectF rect) {
      in.regions.push_back({nextId++, shape, rect});
      // Ends drawing after each region, so a test that adds several must call choose() before each
      // drag.
      in.shape.reset();
      apply();
    };
    in.onRemoveRegion = [this](std::int64_t id) {
      // Removes by id, not by index, so the caller need not know where the region stands in the
      // list.
      std::erase_if(in.regions, [id](const OgpEraserProtectionRegion& r) { return r.id == id; });
      apply();
    };
    apply();
    area.show();
  }

  void apply() {
    // Derived on each call, never set by the tests: a shape must be chosen and space must not be
    // held. Changing `shape` or `spaceHeld` without apply() leaves the overlay on the old value.
    in.drawingEnabled = in.shape.has_value() && !spaceHeld;
    overlay->setInputs(in);
  }
  void choose(OgpEraserProtectionShape shape) {
    in.shape = shape;
    apply();
  }
  // Reads the text the tiles show, top of the list first, so numbering is checked as the user sees
  // it.
  std::vector<QString> tileNumbers() const {
    std::vector<QString> numbers;
    for (OgpRegionListTile* tile : overlay->panel()->tiles()) numbers.push_back(tile->numberLabel()->text());
    return numbers;
  }
};

}  // namespace

TEST(OgpEraserProtectionTest, DragsBelowTwelvePixelsAddNothing) {
  OgpTestProtectionPage page;
  page.choose(OgpEraserProtectionShape::rect);
  // 11 wide and 40 high: one side below the limit is enough to reject the drag.
  ogpToolsTestDrag(*page.overlay, QPointF(100, 100), QPointF(111, 140));
  EXPECT_TRUE(page.in.regions.empty());
  // The shape is cleared only when a region is added, so after a rejected drag the user can try
  // again at once.
  EXPECT_TRUE(page.in.shape.has_value());
  // Exactly 12 by 12 is accepted, so the limit itself belongs to the valid sizes.
  ogpToolsTestDrag(*page.overlay, QPointF(100, 100), QPointF(112, 112));
  ASSERT_EQ(page.in.regions.size(), 1u);
  EXPECT_EQ(page.in.regions[0].rect, QRectF(100, 100, 12, 12));
  EXPECT_EQ(page.in.regions[0].shape, OgpEraserProtectionShape::rect);
  EXPECT_FALSE(page.in.shape.has_value());  // the next region needs a shape again
  EXPECT_FALSE(page.overlay->rules().drawing);
}

TEST(OgpEraserProtectionTest, DragsAreClampedToThePhotoBeforeTheSizeTest) {
  struct Case {
    QPointF from, to;
    std::optional<QRectF> added;
  };
  // In the second row x runs from 380 to 480 and is cut at the photo's edge, 400, leaving 20 by
  // 40. The third is 100 high as dragged but only 290 to 300 lies inside, so it is refused. In the
  // last one the start is pulled to 0,0 and the end is rounded up, 30.4 to 31 and 40.6 to 41.
  for (const Case& c : {Case{{390, 50}, {480, 60}, std::nullopt},  // 10 wide inside the photo
                        Case{{380, 50}, {480, 90}, QRectF(380, 50, 20, 40)},
                        Case{{-50, 290}, {100, 390}, std::nullopt},  // 10 high inside the photo
                        Case{{-50, -50}, {30.4, 40.6}, QRectF(0, 0, 31, 41)}}) {
    // A new page for each row, because an added region clears the shape and would stay in the list
    // for the next row.
    OgpTestProtectionPage page;
    page.choose(OgpEraserProtectionShape::ellipse);
    ogpToolsTestDrag(*page.overlay, c.from, c.to);
    if (c.added) {
      ASSERT_EQ(page.in.regions.size(), 1u) << c.from.x() << "," << c.from.y();
      EXPECT_EQ(page.in.regions[0].rect, *c.added);
    } else {
      EXPECT_TRUE(page.in.regions.empty()) << c.from.x() << "," << c.from.y();
    }
  }
}

TEST(OgpEraserProtectionTest, NoTransformDropsTheDrag) {
  OgpTestProtectionPage page;
  // Reset before choose(), which is the call that passes the inputs to the overlay.
  page.in.viewportTransform.reset();
  page.choose(OgpEraserProtectionShape::rect);
  ogpToolsTestDrag(*page.overlay, QPointF(10, 10), QPointF(200, 200));
  EXPECT_TRUE(page.in.regions.empty());
  // Without a transform there is no way from layer to photo coordinates, so neither a region nor a
  // live drag is painted.
  EXPECT_TRUE(page.overlay->paint().regions.empty());
}

TEST(OgpEraserProtectionTest, RightButtonCancelsTheDragOrLeavesDrawing) {
  OgpTestProtectionPage page;
  page.choose(OgpEraserProtectionShape::rect);
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(50, 50));
  ogpToolsTestMouse(*page.overlay, QEvent::MouseMove, QPointF(150, 150));
  EXPECT_EQ(page.overlay->paint().regions.size(), 1u);  // the live drag
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(150, 150), Qt::RightButton);
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonRelease, QPointF(150, 150), Qt::RightButton);
  // The left button comes up after the cancel. The drag was 100 by 100, large enough to count, so
  // an empty list shows that the release no longer belongs to a drag.
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonRelease, QPointF(150, 150));
  EXPECT_TRUE(page.in.regions.empty());
  EXPECT_FALSE(page.overlay->dragging());
  EXPECT_EQ(page.in.shape, OgpEraserProtectionShape::rect);  // only the drag went

  // The same button with no drag running goes one step further and gives up the shape, which
  // reaches the page through onShape.
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(150, 150), Qt::RightButton);
  EXPECT_FALSE(page.in.shape.has_value());
  EXPECT_EQ(page.overlay->panel()->hint()->text(), "选择形状后拖动添加保护区域");
}

TEST(OgpEraserProtectionTest, PressingTheChosenShapeAgainDeselectsIt) {
  OgpTestProtectionPage page;
  OgpEraserProtectionPanel& panel = *page.overlay->panel();
  EXPECT_EQ(panel.rectButton()->toolTip(), "矩形保护");
  EXPECT_EQ(panel.ellipseButton()->toolTip(), "椭圆保护");
  EXPECT_EQ(panel.rectButton()->size(), QSize(52, 40));
  // Clicks go the whole way round: the button calls onShape, the page stores the shape and apply()
  // sends it back, which is what updates selected() and the hint.
  QTest::mouseClick(panel.ellipseButton(), Qt::LeftButton);
  EXPECT_EQ(page.in.shape, OgpEraserProtectionShape::ellipse);
  EXPECT_TRUE(panel.ellipseButton()->selected());
  EXPECT_FALSE(panel.rectButton()->selected());
  EXPECT_EQ(panel.hint()->text(), "拖动标记保护区域，右键取消");
  // Pressing the other button switches at once, with no deselection in between; only the second
  // press on the same button clears the shape.
  QTest::mouseClick(panel.rectButton(), Qt::LeftButton);
  EXPECT_EQ(page.in.shape, OgpEraserProtectionShape::rect);
  QTest::mouseClick(panel.rectButton(), Qt::LeftButton);
  EXPECT_FALSE(page.in.shape.has_value());
  EXPECT_EQ(panel.hint()->text(), "选择形状后拖动添加保护区域");
  // Put into the list directly, without a drag, so apply() is needed. With no shape chosen the
  // hint now depends on the list: empty asks for a shape, filled explains the effect.
  page.in.regions.push_back({9, OgpEraserProtectionShape::rect, QRectF(0, 0, 20, 20)});
  page.apply();
  EXPECT_EQ(panel.hint()->text(), "涂抹时保护区内无效");
}

TEST(OgpEraserProtectionTest, DeletingTheSecondOfThreeRenumbersTheList) {
  OgpTestProtectionPage page;
  // isVisibleTo asks whether the list would show if the panel did, so the answer does not depend
  // on the window being on screen.
  EXPECT_FALSE(page.overlay->panel()->list()->isVisibleTo(page.overlay->panel()));
  for (const auto& [shape, from] : {std::pair{OgpEraserProtectionShape::rect, QPointF(10, 10)},
                                    std::pair{OgpEraserProtectionShape::ellipse, QPointF(100, 10)},
                                    std::pair{OgpEraserProtectionShape::rect, QPointF(200, 10)}}) {
    // Needed on each turn, because the region added before has cleared the shape.
    page.choose(shape);
    ogpToolsTestDrag(*page.overlay, from, from + QPointF(40, 30));
  }
  ASSERT_EQ(page.in.regions.size(), 3u);
  EXPECT_EQ(page.tileNumbers(), (std::vector<QString>{"#1", "#2", "#3"}));
  EXPECT_EQ(page.overlay->panel()->countLabel()->text(), "已添加 3");
  QTest::mouseClick(page.overlay->panel()->tiles()[1]->deleteButton(), Qt::LeftButton);
  ASSERT_EQ(page.in.regions.size(), 2u);
  // Ids 1 and 3 survive while the numbers close up: the region that was #3 is now #2. Code that
  // holds on to a region must therefore use its id, not its number.
  EXPECT_EQ(page.in.regions[0].id, 1);
  EXPECT_EQ(page.in.regions[1].id, 3);
  EXPECT_EQ(page.tileNumbers(), (std::vector<QString>{"#1", "#2"}));
  EXPECT_EQ(page.overlay->panel()->countLabel()->text(), "已添加 2");
  // Deferred deletes normally wait for control to return to an event loop, which does not happen
  // in this test, so any that are waiting are run while the page still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(OgpEraserProtectionTest, TilesShowRoundedSizesAndTheListScrollsBeyondItsHeight) {
  // Each side is rounded to the nearest whole number, 120.4 to 120 and 80.6 to 81; the position
  // 3,4 plays no part.
  EXPECT_EQ(ogpRegionSizeText(QRectF(3, 4, 120.4, 80.6)), "120×81");
  OgpRegionListTile narrow({1, OgpEraserProtectionShape::rect, QRectF(0, 0, 123456789, 987654321)}, 1, {});
  narrow.resize(130, 24);
  narrow.show();
  // The label gets its width from the layout, so the pending show and layout events must run
  // before its text is read.
  QCoreApplication::processEvents();
  // Guards the next check: the text has to be shortened in a label with real width, not in one
  // squeezed to nothing.
  ASSERT_GT(narrow.sizeLabel()->width(), 20);
  EXPECT_TRUE(narrow.sizeLabel()->text().endsWith(QChar(0x2026)));  // cut to one line
  // The tooltip keeps the full size, so nothing is lost when the label is cut.
  EXPECT_EQ(narrow.sizeLabel()->toolTip(), "123456789×987654321");
  OgpTestProtectionPage page;
  for (int i = 0; i < 12; ++i) page.in.regions.push_back({i + 1, OgpEraserProtectionShape::rect, QRectF(0, 0, 20, 20)});
  page.apply();
  EXPECT_EQ(page.overlay->panel()->tiles().size(), 12u);
  // All twelve tiles exist, but the list stops growing at its maximum height and the rest is
  // reached by scrolling.
  EXPECT_EQ(page.overlay->panel()->list()->height(), OgpEraserProtectionPanel::kListMaxHeight);
}

TEST(OgpEraserProtectionTest, RegionsAreDrawnInTheViewportAndClippedToThePhoto) {
  OgpTestProtectionPage page;
  page.in.viewportTransform = ogpToolsTestTransform(2, QPointF(100, 50), QSizeF(400, 300), QSizeF(500, 400));
  page.in.regions.push_back({4, OgpEraserProtectionShape::ellipse, QRectF(10, 20, 30, 40)});
  page.apply();
  const OgpEraserProtectionPaint paint = page.overlay->paint();
  ASSERT_EQ(paint.regions.size(), 1u);
  // Scale first, then offset: x is 10 × 2 + 100 = 120, y is 20 × 2 + 50 = 90, and the size 30 by
  // 40 doubles to 60 by 80.
  EXPECT_EQ(paint.regions[0].rect, QRectF(120, 90, 60, 80));
  EXPECT_EQ(paint.regions[0].shape, OgpEraserProtectionShape::ellipse);
  ASSERT_TRUE(paint.contentRect.has_value());
  // At scale 2 the photo is 800 by 600 from 100,50, but the layer ends at 500,400, which leaves
  // 400 by 350.
  EXPECT_EQ(*paint.contentRect, QRectF(100, 50, 400, 350));  // the photo cut at the layer's edge
}

TEST(OgpEraserProtectionTest, WhileSpaceIsHeldThePointerReachesTheViewportBelow) {
  OgpTestProtectionPage page;
  // Set before choose(), whose apply() then works out drawingEnabled with space already held.
  page.spaceHeld = true;
  page.choose(OgpEraserProtectionShape::rect);
  EXPECT_FALSE(page.overlay->rules().drawing);
  // childAt finds the widget that would get the mouse at this point, so it shows whether the layer
  // lets the pointer through.
  EXPECT_NE(page.area.childAt(QPoint(300, 300)), page.overlay);
  // Sent straight to the overlay, past the hit test, and still nothing may be added.
  ogpToolsTestDrag(*page.overlay, QPointF(50, 50), QPointF(200, 200));
  EXPECT_TRUE(page.in.regions.empty());
  // The panel still works.
  EXPECT_EQ(page.area.childAt(page.overlay->panel()->geometry().center()) != nullptr, true);
  page.spaceHeld = false;
  page.apply();
  // The shape stayed chosen while space was held, so letting go is enough for the layer to take
  // the pointer again.
  EXPECT_EQ(page.area.childAt(QPoint(300, 300)), page.overlay);
  EXPECT_EQ(page.overlay->cursor().shape(), Qt::CrossCursor);
}
