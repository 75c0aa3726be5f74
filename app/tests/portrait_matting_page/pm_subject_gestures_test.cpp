// The subject overlay's pointer rules: handles grab within 10, presses inside move, clicks outside deselect
// and drags outside pan; moves and scales report layouts from the drag's start; the tap target taps only on
// the person.
#include <gtest/gtest.h>

#include <QImage>

#include "portrait_matting/page/pm_subject_gestures.h"
#include "portrait_matting/page/pm_subject_overlay_painter.h"

namespace {

// Runs the gesture without any widget: pointer calls go in, and the callbacks leave a trace.
// Selection, pan and drag changes are logged in order as text, while only the latest layout is
// kept.
class PmSubjectOverlayGestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 200 × 100 content at scale 2 with the origin at (10, 20): the whole frame from (10, 20) to (410, 220).
    gesture.setInputs({.transform = PmViewportMapping{.scale = 2, .offset = QPointF(10, 20)},
                       .layout = {},
                       .opaqueBoundsNorm = kPmUnitBounds,
                       .contentSize = QSizeF(200, 100),
                       .contentOrigin = QPointF()});
  }
  QStringList events;
  std::optional<PortraitMattingSubjectLayout> reported;
  // Declared after the two members its callbacks write to, so it is built after them and destroyed
  // before them.
  PmSubjectOverlayGesture gesture{{
      .onSelectionChanged = [this](bool selected) { events << (selected ? "select" : "deselect"); },
      .onLayoutChanged = [this](const PortraitMattingSubjectLayout& layout) { reported = layout; },
      .onPanDelta = [this](QPointF delta) { events << QStringLiteral("pan %1,%2").arg(delta.x()).arg(delta.y()); },
      .onDragActiveChanged = [this](bool active) { events << (active ? "drag on" : "drag off"); },
  }};
};

TEST_F(PmSubjectOverlayGestureTest, APressInsideMovesInContentPixels) {
  EXPECT_EQ(gesture.boundsInViewport(), QRectF(10, 20, 400, 200));
  gesture.pointerDown(QPointF(200, 100), true);
  EXPECT_EQ(gesture.mode(), PmSubjectOverlayGesture::Mode::Move);
  gesture.pointerMove(QPointF(220, 90), QPointF(20, -10));
  gesture.pointerMove(QPointF(240, 80), QPointF(20, -10));
  // The pointer went from (200, 100) to (240, 80), which is (40, -20) in the viewport and (20,
  // -10) in content pixels at scale 2. Each report replaces the last one, so the first move's
  // share is not added again.
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(reported->offset, QPointF(20, -10)) << "from the drag's start, divided by the scale";
  gesture.pointerUp(QPointF(240, 80));
  EXPECT_EQ(events, (QStringList{"drag on", "drag off"}));
}

TEST_F(PmSubjectOverlayGestureTest, ACornerHandleScalesAboutTheCentreWithinItsRange) {
  // The corner is at (410, 220), so this press also checks that a distance of exactly 10 still
  // counts as a grab.
  gesture.pointerDown(QPointF(410, 230), true);  // exactly 10 below the bottom-right corner
  EXPECT_EQ(gesture.mode(), PmSubjectOverlayGesture::Mode::ScaleCorner);
  EXPECT_EQ(gesture.activeCorner(), 2);
  // The centre is (210, 120): twice as far from it doubles the scale.
  gesture.pointerMove(QPointF(610, 340), QPointF());
  // The press was (200, 110) from the centre and the pointer is now (400, 220) from it. The ratio
  // is taken from the press point and not from the corner, so grabbing slightly off the handle
  // causes no jump.
  ASSERT_TRUE(reported.has_value());
  EXPECT_NEAR(reported->scale, 2.0, 1e-9);
  // This far out the ratio is in the hundreds, so the result shows the upper limit of 4.
  gesture.pointerMove(QPointF(100000, 100000), QPointF());
  EXPECT_DOUBLE_EQ(reported->scale, 4.0);
  gesture.pointerCancel();
  EXPECT_EQ(gesture.mode(), PmSubjectOverlayGesture::Mode::None);
  gesture.pointerDown(QPointF(410, 230.5), false);
  EXPECT_EQ(gesture.mode(), PmSubjectOverlayGesture::Mode::None) << "only the primary button alone";
}

TEST_F(PmSubjectOverlayGestureTest, ClicksOutsideDeselectAndDragsOutsidePan) {
  // The frame ends at (410, 220), so this point is clear of both the inside and the handles. The
  // release is 5 away, and the small move before it must not pan.
  gesture.pointerDown(QPointF(500, 300), true);
  gesture.pointerMove(QPointF(504, 300), QPointF(4, 0));
  gesture.pointerUp(QPointF(505, 300));
  EXPECT_EQ(events, QStringList{"deselect"}) << "a release within 6";
  events.clear();
  // The first move stays within 6 and is swallowed. The second is 10 from the press and starts the
  // pan, but reports only its own step of (6, 0); the earlier 4 is not made up.
  gesture.pointerDown(QPointF(500, 300), true);
  gesture.pointerMove(QPointF(504, 300), QPointF(4, 0));
  gesture.pointerMove(QPointF(510, 300), QPointF(6, 0));
  gesture.pointerMove(QPointF(512, 303), QPointF(2, 3));
  gesture.pointerUp(QPointF(512, 303));
  EXPECT_EQ(events, (QStringList{"pan 6,0", "pan 2,3"})) << "a drag of more than 6 pans and does not deselect";
}

TEST(PmSubjectTapGesture, OnlyATapOnThePersonSelects) {
  int taps = 0;
  PmSubjectTapGesture tap([&taps] { ++taps; });
  tap.pointerDown(QPointF(10, 10), true, false);
  tap.pointerUp(QPointF(10, 10), false);
  EXPECT_EQ(taps, 0) << "a transparent part";
  tap.pointerDown(QPointF(10, 10), true, true);
  // Goes 7 away and then returns to the press point for the release, so the gesture has to
  // remember the excursion and not just compare the two ends.
  tap.pointerMove(QPointF(17, 10));
  tap.pointerUp(QPointF(10, 10), true);
  EXPECT_EQ(taps, 0) << "moved more than 6 meanwhile";
  tap.pointerDown(QPointF(10, 10), true, true);
  // Pressed and released on the person, 4 apart, which is within the limit of 6.
  tap.pointerUp(QPointF(14, 10), true);
  EXPECT_EQ(taps, 1);
}

TEST(PmSubjectOverlayPainter, FrameAndHandlesAroundTheBounds) {
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  pmPaintSubjectOverlay(painter, QRectF(20, 20, 60, 60), false);
  // With no width this rectangle would collapse to a vertical line at x = 5 from y = 5 to 35. The
  // last check reads (5, 20), which lies on that line.
  pmPaintSubjectOverlay(painter, QRectF(5, 5, 0, 30), true);  // nothing: no width
  painter.end();
  EXPECT_EQ(image.pixelColor(20, 20), QColor(0x00, 0xE6, 0x4B)) << "a handle's fill";
  EXPECT_EQ(image.pixelColor(80, 80), QColor(0x00, 0xE6, 0x4B));
  // Midway along the top edge, away from the handles. Only a minimum of green is asked for, so the
  // line need not have the handles' exact colour.
  EXPECT_GT(image.pixelColor(50, 20).green(), 0x60) << "the frame";
  EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black)) << "the inside stays clear";
  EXPECT_EQ(image.pixelColor(5, 20), QColor(Qt::black));
}

}  // namespace
