// The AI repaint selection layer: the smallest selection, clamping, the right button, the lock while a
// repaint runs, the labels and the mapping through a zoomed and shifted viewport.
#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "ogp_tools_test_pointer.h"
#include "ogp_tools_test_viewport.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"

namespace {

// The layer over a 400 × 300 photo in a 600 × 500 area, with a host keeping the selection as the
// controller does (ignored while a repaint runs).
struct OgpTestSelectionPage {
  // The overlay is a child of this widget, which deletes it, so the raw pointer needs no cleanup.
  QWidget area;
  OgpAiInpaintOverlay* overlay = new OgpAiInpaintOverlay(&area);
  OgpAiInpaintOverlayInputs in;
  // Holds each report in order. A cleared selection arrives as an empty optional, so it counts as
  // a report too.
  std::vector<std::optional<OgpEdgeRect>> reports;

  // With the default scale and offset the photo's top left lies at the area's origin, so pointer
  // positions inside the photo equal preview pixels. The callback captures this, so a page must
  // stay where it was built and not be copied or moved.
  explicit OgpTestSelectionPage(double scale = 1, QPointF offset = {}) {
    area.resize(600, 500);
    overlay->setGeometry(area.rect());
    in.width = 400;
    in.height = 300;
    in.viewportTransform = ogpToolsTestTransform(scale, offset, QSizeF(400, 300), QSizeF(600, 500));
    in.enabled = true;
    in.onSelection = [this](std::optional<OgpEdgeRect> rect) {
      // Recorded before the running check, so a report sent during a repaint would still be
      // counted. The lock test relies on this to prove that the overlay itself stays silent, and
      // not just that the host ignores it.
      reports.push_back(rect);
      if (in.running) return;
      in.selection = rect;
      apply();
    };
    apply();
    area.show();
  }
  void apply() { overlay->setInputs(in); }
  // Running and enabled change together here. The test for the held space key clears enabled
  // alone, which is a different state with a different label.
  void setRunning(bool running) {
    in.running = running;
    in.enabled = !running;
    apply();
  }
};

}  // namespace

TEST(OgpAiInpaintOverlayTest, SelectionsNarrowerThan48PixelsAreIgnored) {
  OgpTestSelectionPage page;
  // From 10 to 57 is 47 wide and 200 tall: one side under 48 is enough to drop the drag.
  ogpToolsTestDrag(*page.overlay, QPointF(10, 10), QPointF(57, 210));
  EXPECT_TRUE(page.reports.empty());
  EXPECT_FALSE(page.in.selection.has_value());
  // Exactly 48 by 48 is accepted, so the limit is inclusive.
  ogpToolsTestDrag(*page.overlay, QPointF(10, 10), QPointF(58, 58));
  ASSERT_TRUE(page.in.selection.has_value());
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{10, 10, 58, 58}));
  // A later small drag leaves the selection in place.
  ogpToolsTestDrag(*page.overlay, QPointF(100, 100), QPointF(120, 200));
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{10, 10, 58, 58}));
  // The rejected drag sent nothing at all. An empty report would have made the host clear the good
  // selection.
  EXPECT_EQ(page.reports.size(), 1u);
}

TEST(OgpAiInpaintOverlayTest, DragsPastTheEdgeAreClampedBeforeTheSizeTest) {
  OgpTestSelectionPage page;
  // Ends 190 pixels right of the photo. The right side is cut to 400, which leaves 50 of the 240
  // dragged pixels and passes the limit of 48.
  ogpToolsTestDrag(*page.overlay, QPointF(350, 20), QPointF(590, 120));
  ASSERT_TRUE(page.in.selection.has_value());
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{350, 20, 400, 120}));
  // The raw drag is 220 wide and would pass if the size were tested before clamping.
  ogpToolsTestDrag(*page.overlay, QPointF(370, 20), QPointF(590, 120));  // 30 wide inside the photo
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{350, 20, 400, 120}));
}

TEST(OgpAiInpaintOverlayTest, ZoomAndOffsetMapTheDragIntoPreviewPixels) {
  OgpTestSelectionPage page(2, QPointF(100, 50));
  // The mapping subtracts the offset and divides by the scale: (200 - 100) / 2 = 50 and (150 - 50)
  // / 2 = 50 for the start, (400 - 100) / 2 = 150 and (350 - 50) / 2 = 150 for the end.
  ogpToolsTestDrag(*page.overlay, QPointF(200, 150), QPointF(400, 350));
  ASSERT_TRUE(page.in.selection.has_value());
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{50, 50, 150, 150}));
  const OgpAiInpaintSelectionPaint paint = page.overlay->paint();
  ASSERT_TRUE(paint.selection.has_value());
  // What is painted is in the layer's own coordinates, so the stored selection maps back onto the
  // rectangle that was dragged.
  EXPECT_EQ(*paint.selection, QRectF(200, 150, 200, 200));
  ASSERT_TRUE(paint.contentRect.has_value());
  // At scale 2 the photo covers 800 by 600 from (100, 50) and would end at (900, 650). Cut at 600
  // by 500, it leaves 500 by 450.
  EXPECT_EQ(*paint.contentRect, QRectF(100, 50, 500, 450));  // the zoomed photo cut at the layer's edge
}

TEST(OgpAiInpaintOverlayTest, RightClickClearsTheSelectionOrCancelsADrag) {
  OgpTestSelectionPage page;
  EXPECT_EQ(page.overlay->label()->text(), "拖动框选需要 AI 重绘的区域");
  ogpToolsTestDrag(*page.overlay, QPointF(10, 10), QPointF(100, 100));
  EXPECT_EQ(page.overlay->label()->text(), "拖动可重新框选，右键取消");

  // A selection already exists when this drag starts, so the test can tell cancelling the drag
  // from clearing the selection.
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(150, 150));
  ogpToolsTestMouse(*page.overlay, QEvent::MouseMove, QPointF(300, 280));
  EXPECT_EQ(*page.overlay->paint().selection, QRectF(150, 150, 150, 130));  // the live drag is shown
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(300, 280), Qt::RightButton);
  // The left button is released after the cancel and must not finish the drag, which at 150 by 130
  // is large enough to be accepted.
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonRelease, QPointF(300, 280));
  EXPECT_EQ(*page.in.selection, (OgpEdgeRect{10, 10, 100, 100}));  // only the drag went
  EXPECT_EQ(*page.overlay->paint().selection, QRectF(10, 10, 90, 90));

  // No drag is in progress now, so the same right press clears the stored selection instead.
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(300, 280), Qt::RightButton);
  EXPECT_FALSE(page.in.selection.has_value());
  EXPECT_EQ(page.overlay->label()->text(), "拖动框选需要 AI 重绘的区域");
  // Without a selection a right-click reports nothing.
  const std::size_t before = page.reports.size();
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(300, 280), Qt::RightButton);
  EXPECT_EQ(page.reports.size(), before);
}

TEST(OgpAiInpaintOverlayTest, WhileARepaintRunsTheSelectionIsLockedButShown) {
  OgpTestSelectionPage page;
  ogpToolsTestDrag(*page.overlay, QPointF(10, 10), QPointF(100, 100));
  page.setRunning(true);
  EXPECT_EQ(page.overlay->label()->text(), "重绘中，选区已锁定");
  EXPECT_TRUE(page.overlay->label()->isVisibleTo(page.overlay));
  // childAt passes over widgets that are transparent for mouse events, so it shows whether the
  // layer would take the pointer at this point.
  EXPECT_NE(page.area.childAt(QPoint(300, 300)), page.overlay);  // the pointer reaches the viewport
  const std::size_t before = page.reports.size();
  // These events are aimed at the overlay directly, so they test its own lock and not just the
  // pointer passing through. The drag is 150 by 150 and would otherwise be reported.
  ogpToolsTestDrag(*page.overlay, QPointF(150, 150), QPointF(300, 300));
  ogpToolsTestMouse(*page.overlay, QEvent::MouseButtonPress, QPointF(300, 280), Qt::RightButton);
  EXPECT_EQ(page.reports.size(), before);
  ASSERT_TRUE(page.overlay->paint().selection.has_value());
  EXPECT_EQ(*page.overlay->paint().selection, QRectF(10, 10, 90, 90));
}

TEST(OgpAiInpaintOverlayTest, SpaceHeldHidesTheLabelAndLetsThePointerThrough) {
  OgpTestSelectionPage page;
  // Disabled without a running repaint: the label goes away, whereas during a repaint it stays to
  // explain the lock.
  page.in.enabled = false;
  page.apply();
  EXPECT_FALSE(page.overlay->label()->isVisibleTo(page.overlay));
  EXPECT_NE(page.area.childAt(QPoint(300, 300)), page.overlay);
  page.in.enabled = true;
  page.apply();
  EXPECT_EQ(page.area.childAt(QPoint(300, 300)), page.overlay);
  EXPECT_EQ(page.overlay->cursor().shape(), Qt::CrossCursor);
  EXPECT_NE(page.area.childAt(QPoint(20, 15)), page.overlay->label());  // the label never takes the pointer
}

TEST(OgpAiInpaintOverlayTest, WheelSignalsGoToThePage) {
  OgpTestSelectionPage page;
  std::vector<QPoint> wheels;
  page.in.onWheel = [&wheels](QWheelEvent* event) { wheels.push_back(event->angleDelta()); };
  page.apply();
  // The pixel delta is left empty and the angle delta is 120, one notch of an ordinary mouse
  // wheel.
  QWheelEvent wheel(QPointF(100, 100), page.overlay->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so the result can be checked without running the event
  // loop.
  QApplication::sendEvent(page.overlay, &wheel);
  EXPECT_EQ(wheels, std::vector<QPoint>{QPoint(0, 120)});
}

TEST(OgpAiInpaintOverlayTest, NoTransformDrawsNothingAndDropsDrags) {
  OgpTestSelectionPage page;
  page.in.selection = OgpEdgeRect{10, 10, 100, 100};
  // The selection stays in the inputs, but without a transform it has no place on the layer, so
  // neither it nor the photo's rectangle is painted.
  page.in.viewportTransform.reset();
  page.apply();
  EXPECT_FALSE(page.overlay->paint().selection.has_value());
  EXPECT_FALSE(page.overlay->paint().contentRect.has_value());
  // Large enough to be reported if the pointer positions could be mapped to preview pixels.
  ogpToolsTestDrag(*page.overlay, QPointF(150, 150), QPointF(300, 300));
  EXPECT_TRUE(page.reports.empty());
}
