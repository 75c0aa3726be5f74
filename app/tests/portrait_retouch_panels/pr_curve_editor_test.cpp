// The curve section of the colour panel driven through the window: adding and dragging points, double
// taps, right clicks and the parametric zone drag, each through the change protocol.
#include <gtest/gtest.h>

#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_curve_editor.h"
#include "portrait_retouch/page/pr_curve_point_edit.h"
#include "pr_panel_fixture.h"
#include "pr_test_points.h"

namespace {

using pr_test::clickAt;

// Stands in for the host page: a state the panel reports is recorded and handed straight back, so
// the panel goes on with its own edit. The recorded calls show the change protocol, in which a
// finished edit is "state" followed by "commit" and an unfinished one is silent.
class PrCurveEditorTest : public testing::Test {
 protected:
  void build(PrAdjustStatePtr state = PrAdjustState::initial()) {
    PrPanelCallbacks callbacks = host.callbacks();
    // Replaces the recording host's own handler. The state is stored before it is moved into the
    // panel, which may then show it.
    callbacks.onStateChanged = [this](PrAdjustStatePtr s) {
      host.calls.emplace_back("state");
      host.states.push_back(s);
      panel->setAdjustState(std::move(s));
    };
    panel = std::make_unique<PrColorAdjustView>(std::move(state), false, callbacks, bus, clock);
    panel->resize(332, 3600);  // a 300 px canvas inside its 1 px frame
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QTest::mouseMove(panel->windowHandle(), QPoint(1, 1));
    // Opens the curve section with a click on its header; the events processed next let the layout
    // settle before the canvas is measured.
    clickAt(panel->sectionHeader(QStringLiteral("curve")), QPoint(60, 25));
    QCoreApplication::processEvents();
    canvas = panel->curveEditor()->canvas();
    // The position helper below assumes 300 pixels, so any other size would make each click miss
    // its point.
    ASSERT_EQ(canvas->width(), 300);
    ASSERT_EQ(canvas->height(), 300);
  }
  void selectChannel(int channel) {
    PrCurveChannelRow* row = panel->curveEditor()->channelRow();
    clickAt(row, row->buttonRect(channel).center());
  }
  // Turns curve coordinates from 0 to 1 into whole canvas pixels. One pixel is roughly 0.0034,
  // which is why tests that read a dragged point back allow 0.005.
  static QPoint at(double x, double y) { return prCurvePointPosition(x, y, 300).toPoint(); }
  // Goes through the midpoint, so the canvas sees a movement under way and not just one jump.
  void drag(QPoint from, QPoint to) {
    pr_test::pressAt(canvas, from);
    pr_test::moveTo(canvas, (from + to) / 2);
    pr_test::moveTo(canvas, to);
    pr_test::releaseAt(canvas, to);
  }
  // Sends a plain click before the double click, to the window and in window coordinates, so the
  // event reaches the canvas by the normal route.
  void doubleClick(QPoint p) {
    clickAt(canvas, p);
    QTest::mouseDClick(pr_test::windowOf(canvas), Qt::LeftButton, {}, pr_test::inWindow(canvas, p));
  }
  // Refers into the state shown at this moment, so call it again after each change. Values are
  // flat x, y pairs: three points are six numbers.
  const std::vector<double>& rgb() const { return *panel->shownState()->curveRgbPoints; }

  EventBus bus;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  pr_test::RecordingHost host;
  std::unique_ptr<PrColorAdjustView> panel;
  PrCurveCanvas* canvas = nullptr;
};

TEST_F(PrCurveEditorTest, ADragOnEmptyCanvasAddsAPointAndAClickAddsNone) {
  build();
  // Channel 1 is the one that edits curveRgbPoints; without this click the canvas starts on the
  // parametric zones.
  selectChannel(1);
  clickAt(canvas, at(0.3, 0.7));
  EXPECT_TRUE(host.calls.empty());
  pr_test::pressAt(canvas, at(0.3, 0.7));
  pr_test::moveTo(canvas, at(0.35, 0.75));
  pr_test::moveTo(canvas, at(0.4, 0.8));
  EXPECT_TRUE(host.calls.empty());
  // The new point is already shown during the drag, although the host has heard nothing.
  ASSERT_EQ(rgb().size(), 6u);
  pr_test::releaseAt(canvas, at(0.4, 0.8));
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  const std::vector<double>& points = *host.states[0]->curveRgbPoints;
  ASSERT_EQ(points.size(), 6u);
  // The point ends where the pointer was released, not where the drag began.
  EXPECT_NEAR(points[2], 0.4, 0.005);
  EXPECT_NEAR(points[3], 0.8, 0.005);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("curve"))->hasReset());
}

TEST_F(PrCurveEditorTest, AnInnerPointStopsShortOfItsNeighbour) {
  PrAdjustChanges changes;
  changes.curveRgbPoints = pr_test::points({0, 0, 0.4, 0.4, 0.6, 0.6, 1, 1});
  build(PrAdjustState::initial()->copyWith(changes));
  selectChannel(1);
  // Aims past the neighbour at 0.6; points have to stay in order of x, so the drag ends
  // kPrCurveNeighbourGap before it.
  drag(at(0.4, 0.4), at(0.9, 0.5));
  ASSERT_EQ(host.states.size(), 1u);
  EXPECT_DOUBLE_EQ((*host.states[0]->curveRgbPoints)[2], 0.6 - kPrCurveNeighbourGap);
}

TEST_F(PrCurveEditorTest, DoubleTapsResetEndsAndRemoveInnerPointsRightClicksRemoveOnlyInnerOnes) {
  PrAdjustChanges changes;
  changes.curveRgbPoints = pr_test::points({0, 0, 0.5, 0.7, 0.9, 0.8});
  build(PrAdjustState::initial()->copyWith(changes));
  selectChannel(1);
  // A right click on an end does nothing.
  clickAt(canvas, at(0.9, 0.8), Qt::RightButton);
  EXPECT_TRUE(host.calls.empty());
  // An end point can't be removed: the double tap puts it back to (1, 1) and keeps the inner
  // point.
  doubleClick(at(0.9, 0.8));
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_EQ(rgb(), (std::vector<double>{0, 0, 0.5, 0.7, 1, 1}));
  clock->advanceBy(1000);
  // The right click removes the inner point, leaving the two ends.
  clickAt(canvas, at(0.5, 0.7), Qt::RightButton);
  EXPECT_EQ(rgb(), (std::vector<double>{0, 0, 1, 1}));
  host.clear();
  clickAt(canvas, at(1, 1), Qt::RightButton);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(PrCurveEditorTest, ParametricDragsAndDoubleTapsWorkByZone) {
  build();
  // 25 px up on a 300 px canvas raises the zone by 0.5; the drag began in the lights (0.6).
  pr_test::pressAt(canvas, at(0.6, 0.5));
  pr_test::moveTo(canvas, at(0.6, 0.5) + QPoint(0, -10));
  pr_test::moveTo(canvas, at(0.6, 0.5) + QPoint(0, -25));
  EXPECT_TRUE(host.calls.empty());
  // The zone stays the one the drag began in, counted from 0.
  EXPECT_EQ(canvas->hoverZone(), 2);
  pr_test::releaseAt(canvas, at(0.6, 0.5) + QPoint(0, -25));
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_NEAR(host.states[0]->curveLights, 0.5, 1e-12);
  PrAdjustChanges changes;
  // Two zones are set, so the next double tap can show that it clears only the one under it.
  changes.curveShadows = 0.4;
  changes.curveLights = 0.3;
  panel->setAdjustState(panel->shownState()->copyWith(changes));
  host.clear();
  clock->advanceBy(1000);
  // Level 0.5 already belongs to the lights, so the shadows keep their 0.4.
  doubleClick(at(0.5, 0.5));
  EXPECT_DOUBLE_EQ(panel->shownState()->curveLights, 0.0);
  EXPECT_DOUBLE_EQ(panel->shownState()->curveShadows, 0.4);
  clock->advanceBy(1000);
  // 72 / 292 is about 0.247.
  doubleClick(QPoint(76, 150));  // level 72 / 292, in the shadows
  EXPECT_DOUBLE_EQ(panel->shownState()->curveShadows, 0.0);
  // Hovering shows the zone under the pointer.
  pr_test::moveTo(canvas, at(0.8, 0.5));
  EXPECT_EQ(canvas->hoverZone(), 3);
}

}  // namespace
