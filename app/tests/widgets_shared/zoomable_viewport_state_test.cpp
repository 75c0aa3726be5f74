/*
 * Checks the arithmetic of a zoomable, pannable view without any widget: content of a given size
 * is laid out in a viewport, and wheel, pinch and pan steps then change its scale and offset. A
 * viewport point is the offset plus the content point times the scale, and most expected numbers
 * follow from that. A state needs `layout` before it can pan or report, and stays fitted until a
 * zoom or pan takes it over. The free functions for zoom steps and clamping are tested alone as
 * well as through the state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "page/component/common/zoomable_viewport_state.h"

namespace {

// For scales, which come out of a few multiplications. Several offsets get 1e-6 instead, being
// larger numbers.
constexpr double kViewportEps = 1e-9;

// A state after its first layout: fitted, centred and with `autoFit` on.
ZoomableViewportState laidOut(QSizeF content, QSizeF viewport) {
  ZoomableViewportState state(content);
  state.layout(viewport);
  return state;
}

// The fit is the smaller of the two side ratios, and the rest of the viewport is split evenly.
// 6000 × 4000 in 1200 × 600 gives min(0.2, 0.15) = 0.15, so 900 wide and 150 left on each side.
// Empty content gets scale 1 at the viewport's centre. The floor is 0.05 unless the fit is
// smaller: 100000 wide in 100 fits at 0.001, which becomes the floor too.
TEST(ZoomableViewportFit, FitsAndCentresTheContent) {
  struct Case {
    QSizeF content;
    QSizeF viewport;
    double fitScale;
    QPointF offset;
    double minScale;
  };
  const Case cases[] = {
      {{0, 0}, {800, 600}, 1.0, {400, 300}, 0.05},
      {{6000, 4000}, {1200, 600}, 0.15, {150, 0}, 0.05},
      {{4000, 6000}, {600, 1200}, 0.15, {0, 150}, 0.05},
      {{100, 100}, {1000, 1000}, 10.0, {0, 0}, 0.05},
      {{50, 50}, {1000, 1000}, 20.0, {0, 0}, 0.05},
      {{100000, 1000}, {100, 100}, 0.001, {0, 49.5}, 0.001},
  };
  for (const Case& c : cases) {
    const ZoomableViewportState state = laidOut(c.content, c.viewport);
    EXPECT_NEAR(state.fitScale(), c.fitScale, kViewportEps) << c.content.width();
    EXPECT_NEAR(state.scale(), c.fitScale, kViewportEps) << c.content.width();
    EXPECT_NEAR(state.offset().x(), c.offset.x(), 1e-6) << c.content.width();
    EXPECT_NEAR(state.offset().y(), c.offset.y(), 1e-6) << c.content.width();
    EXPECT_NEAR(state.minScale(), c.minScale, kViewportEps) << c.content.width();
  }
}

TEST(ZoomableViewportWheel, StepsAreBoundedAndKeepThePointUnderTheAnchor) {
  // A step of zero gives no zoom at all, not a zoom by 1.
  EXPECT_FALSE(computePreviewWheelZoom({0, 0}, {10, 10}, 1.0, 0.0, 100, 100).has_value());
  // A large step is cut to a factor of 0.9 outwards or 1.1 inwards, however far the wheel turned.
  const auto out = computePreviewWheelZoom({0, 0}, {50, 50}, 1.0, 1000, 100, 100);
  ASSERT_TRUE(out.has_value());
  EXPECT_NEAR(out->scale, 0.9, kViewportEps);
  const auto in = computePreviewWheelZoom({0, 0}, {50, 50}, 1.0, -1000, 100, 100);
  EXPECT_NEAR(in->scale, 1.1, kViewportEps);
  const auto small = computePreviewWheelZoom({0, 0}, {50, 50}, 1.0, 10, 100, 100);
  // A step of 10 gives about 0.989, inside the 0.9 to 1.1 range, so this one is not cut and shows
  // the exponential curve.
  EXPECT_NEAR(small->scale, std::exp(-0.011), kViewportEps);
  // The content point under the anchor (50, 50) stays there.
  EXPECT_NEAR((50 - out->offset.x()) / out->scale, 50.0, kViewportEps);
  // Bounds clamp the result.
  EXPECT_NEAR(computePreviewWheelZoom({0, 0}, {0, 0}, 0.051, 1000, 100, 100)->scale, 0.05, kViewportEps);
  // 9.5 × 1.1 would be 10.45 and is held at 10; above, 0.051 × 0.9 = 0.0459 is held at 0.05.
  EXPECT_NEAR(computePreviewWheelZoom({0, 0}, {0, 0}, 9.5, -1000, 100, 100)->scale, 10.0, kViewportEps);
}

TEST(ZoomableViewportWheel, PointerOutsideTheContentZoomsAroundTheNearestContentPoint) {
  // Content 100 × 100 at (10, 20), scale 2: its rectangle is (10, 20) to (210, 220).
  const QPointF clamped = clampZoomAnchorToImageRect({500, 0}, {10, 20}, 2.0, 100, 100);
  // Each axis is clamped alone: x 500 comes back to the right edge 210, y 0 down to the top edge
  // 20.
  EXPECT_EQ(clamped, QPointF(210, 20));
  // With a zero or NaN scale, or content without width, there is no rectangle to clamp to, and the
  // anchor comes back unchanged.
  EXPECT_EQ(clampZoomAnchorToImageRect({500, 0}, {10, 20}, 0.0, 100, 100), QPointF(500, 0));
  EXPECT_EQ(clampZoomAnchorToImageRect({500, 0}, {10, 20}, NAN, 100, 100), QPointF(500, 0));
  EXPECT_EQ(clampZoomAnchorToImageRect({500, 0}, {10, 20}, 2.0, 0, 100), QPointF(500, 0));
  // The scale goes from 2 to 1.8, so the content is 180 wide; keeping its right edge at 210 moves
  // the offset from 10 to 30.
  const auto zoom = computePreviewWheelZoom({10, 20}, {500, 0}, 2.0, 1000, 100, 100);
  ASSERT_TRUE(zoom.has_value());
  // The corner point (100, 0) of the content stays at (210, 20).
  EXPECT_NEAR(zoom->offset.x() + 100 * zoom->scale, 210, 1e-9);
  EXPECT_NEAR(zoom->offset.y(), 20, 1e-9);
}

TEST(ZoomableViewportWheel, ViewportZoomStopsAtItsFloorAndCeiling) {
  ZoomableViewportState fitsAtTen = laidOut({100, 100}, {1000, 1000});
  // From 10, steps of 0.9 reach the floor at the 51st; the remaining ones show that it holds.
  for (int i = 0; i < 100; ++i) fitsAtTen.applyWheelZoom({500, 500}, 1000);
  EXPECT_NEAR(fitsAtTen.scale(), 0.05, kViewportEps);

  // A fit may lie above the ceiling of 10, but a wheel step may not: 20 × 0.9 = 18 is brought down
  // to 10 at once.
  ZoomableViewportState fitsAtTwenty = laidOut({50, 50}, {1000, 1000});
  EXPECT_NEAR(fitsAtTwenty.scale(), 20.0, kViewportEps);
  fitsAtTwenty.applyWheelZoom({500, 500}, 1000);
  EXPECT_NEAR(fitsAtTwenty.scale(), 10.0, kViewportEps);
}

TEST(ZoomableViewportWheel, FitRelativeLimitsFollowTheFitAcrossResizes) {
  // 4000 × 2000 in 1000 × 1000 fits at 0.25: the bounds are 0.12 and 6 times that.
  ZoomableViewportState state({4000, 2000});
  // Factors of the fit, not scales, so the bounds have to be worked out anew at each layout.
  state.setFitRelativeScaleLimits(0.12, 6);
  state.layout({1000, 1000});
  // 0.25 × 6 = 1.5 is reached after 19 steps of 1.1, and 0.25 × 0.12 = 0.03 after 38 steps of 0.9
  // from there; 200 is well beyond both.
  for (int i = 0; i < 200; ++i) state.applyWheelZoom({500, 500}, -1000);
  EXPECT_NEAR(state.scale(), 1.5, kViewportEps);
  for (int i = 0; i < 200; ++i) state.applyWheelZoom({500, 500}, 1000);
  EXPECT_NEAR(state.scale(), 0.03, kViewportEps);
  // Twice the width fits at 0.5; the zoomed-out view follows the width and the new floor holds it.
  state.layout({2000, 1000});
  EXPECT_NEAR(state.fitScale(), 0.5, kViewportEps);
  EXPECT_NEAR(state.minScale(), 0.06, kViewportEps);
  EXPECT_NEAR(state.maxScale(), 3.0, kViewportEps);
  // The old 0.03 doubles with the width to 0.06, which is also the new floor, 0.5 × 0.12.
  EXPECT_NEAR(state.scale(), 0.06, kViewportEps);
  state.applyWheelZoom({1000, 500}, 1000);
  EXPECT_NEAR(state.scale(), 0.06, kViewportEps);
}

TEST(ZoomableViewportPinch, DampsTheFactorAndTracksCumulativeScale) {
  // A pinch factor of 1 is no change and gives no result.
  EXPECT_FALSE(computePreviewPinchZoom({0, 0}, {0, 0}, 1.0, 1.0, 100, 100).has_value());
  // Pinch steps have bounds of their own: doubling is cut to 1.2 and halving to 0.9.
  EXPECT_NEAR(computePreviewPinchZoom({0, 0}, {0, 0}, 1.0, 2.0, 100, 100)->scale, 1.2, kViewportEps);
  EXPECT_NEAR(computePreviewPinchZoom({0, 0}, {0, 0}, 1.0, 0.5, 100, 100)->scale, 0.9, kViewportEps);

  // Turns a gesture's running total into steps by dividing by the last total seen: 1.5 / 1, then
  // 3.0 / 1.5 = 2. The same total again gives nothing, and `onStart` sets the last total back to
  // 1.
  PreviewPanZoomScaleTracker tracker;
  EXPECT_NEAR(*tracker.consumeScaleDelta(1.5), 1.5, kViewportEps);
  EXPECT_NEAR(*tracker.consumeScaleDelta(3.0), 2.0, kViewportEps);
  EXPECT_FALSE(tracker.consumeScaleDelta(3.0).has_value());
  tracker.onStart();
  EXPECT_NEAR(*tracker.consumeScaleDelta(0.5), 0.5, kViewportEps);
  // NaN is passed on as a value, so a caller cannot take a present result for a usable number.
  EXPECT_TRUE(std::isnan(*tracker.consumeScaleDelta(NAN)));
  // The vertical movement with its sign turned; the horizontal part plays no role.
  EXPECT_EQ(previewPanZoomWheelDy({3, -7}), 7.0);
}

TEST(ZoomableViewportPan, KeepsSmallContentInsideAndLargeContentWithoutGaps) {
  struct Case {
    const char* what;
    QSizeF content;
    double wheelDy;  // one step from the fit: out for the small content, in for the large one
    QPointF delta;
    QPointF offset;
  };
  // Viewport 1000 × 1000; 100 × 100 fits at 10 and is zoomed out to 900 wide, 4000 × 4000 fits at 0.25
  // and is zoomed in to 1100 wide.
  const Case cases[] = {
      {"small, far right-down", {100, 100}, 1000, {5000, 5000}, {100, 100}},
      {"small, far left-up", {100, 100}, 1000, {-5000, -5000}, {0, 0}},
      {"large, far right-down", {4000, 4000}, -1000, {5000, 5000}, {0, 0}},
      {"large, far left-up", {4000, 4000}, -1000, {-5000, -5000}, {-100, -100}},
  };
  for (const Case& c : cases) {
    ZoomableViewportState state = laidOut(c.content, {1000, 1000});
    // Makes room to pan: at the fit both contents fill the viewport exactly. One step gives 900 or
    // 1100 wide, so the offset may run from 0 to 100 or from -100 to 0.
    state.applyWheelZoom({500, 500}, c.wheelDy);
    EXPECT_TRUE(state.applyPanDelta(c.delta).changed) << c.what;
    EXPECT_NEAR(state.offset().x(), c.offset.x(), 1e-6) << c.what;
    EXPECT_NEAR(state.offset().y(), c.offset.y(), 1e-6) << c.what;
    EXPECT_FALSE(state.autoFit()) << c.what;
  }
}

// Per axis the offset stays between 0 and viewport minus content, whichever is larger. Content of
// 100 in 1000 may lie from 0 to 900, so 950 becomes 900; content of 2000 from -1000 to 0, so -1500
// becomes -1000.
TEST(ZoomableViewportPan, ClampRuleAtFixedScale) {
  struct Case {
    QPointF offset;
    QSizeF content;
    QPointF expected;
  };
  const Case cases[] = {
      {{950, -10}, {100, 100}, {900, 0}},          // smaller: anywhere inside, not beyond
      {{300, 400}, {100, 100}, {300, 400}},        // smaller: free placement inside
      {{10, -10}, {2000, 2000}, {0, -10}},         // larger: no gap on the left
      {{-1500, -900}, {2000, 2000}, {-1000, -900}}, // larger: no gap on the right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zoomableClampPanOffset(c.offset, {1000, 1000}, c.content, 1.0), c.expected);
  }
}

// The margin widens the allowed range by 80 at both ends: 0 to 900 becomes -80 to 980, and -1000
// to 0 becomes -1080 to 80.
TEST(ZoomableViewportPan, MarginLetsTheContentGoThatFarPastItsBounds) {
  struct Case {
    QPointF offset;
    QSizeF content;
    QPointF expected;
  };
  const Case cases[] = {
      {{5000, -5000}, {100, 100}, {980, -80}},       // smaller: up to 80 past each viewport edge
      {{300, 400}, {100, 100}, {300, 400}},          // smaller: free placement inside
      {{5000, 50}, {2000, 2000}, {80, 50}},          // larger: a gap of at most 80 on the left
      {{-5000, -1070}, {2000, 2000}, {-1080, -1070}}, // larger: and on the right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zoomableClampPanOffset(c.offset, {1000, 1000}, c.content, 1.0, 80), c.expected);
  }
  ZoomableViewportState state({2000, 1000});
  state.setPanMargin(80);
  state.layout({1000, 1000});  // fits at 0.5: 1000 × 500 at (0, 250)
  // The content is as wide as the viewport, so x may run from -80 to 80 and 500 stops at 80. In y,
  // 250 - 1000 = -750 stops at -80.
  state.applyPanDelta({500, -1000});
  EXPECT_EQ(state.offset(), QPointF(80, -80));
  state.fitToViewport();
  state.layout({1000, 1000});
  EXPECT_EQ(state.offset(), QPointF(0, 250)) << "the fit still centres without the margin";
}

TEST(ZoomableViewportPan, PanDeltaNeedsLayoutPanningAndMovement) {
  // Without a viewport size there is nothing to clamp against, so the pan is refused.
  ZoomableViewportState beforeLayout({2000, 2000});
  EXPECT_FALSE(beforeLayout.applyPanDelta({10, 10}).changed);

  ZoomableViewportState disabled = laidOut({2000, 2000}, {1000, 1000});
  disabled.setPanEnabled(false);
  const QPointF before = disabled.offset();
  EXPECT_FALSE(disabled.applyPanDelta({10, 10}).changed);
  EXPECT_EQ(disabled.offset(), before);
  // A refused pan must not end the fit either, or the view would stop following resizes.
  EXPECT_TRUE(disabled.autoFit());

  ZoomableViewportState enabled = laidOut({2000, 2000}, {1000, 1000});
  // A zero movement counts as no pan and leaves the fit on.
  EXPECT_FALSE(enabled.applyPanDelta({0, 0}).changed);
  EXPECT_TRUE(enabled.autoFit());
}

TEST(ZoomableViewportResize, FittedViewFollowsTheFitOtherwiseTheCentreStays) {
  ZoomableViewportState fitted = laidOut({6000, 4000}, {1200, 600});
  // The width now decides: 600 / 6000 = 0.1, which makes the content 400 high with 100 above and
  // below.
  fitted.layout({600, 600});
  EXPECT_NEAR(fitted.scale(), 0.1, kViewportEps);
  EXPECT_NEAR(fitted.offset().y(), 100, 1e-9);
  EXPECT_TRUE(fitted.autoFit());

  ZoomableViewportState zoomed = laidOut({6000, 4000}, {1200, 600});
  // Zoomed about a point away from the centre, so the centre shows a content point that a mere
  // recentring would lose.
  zoomed.applyWheelZoom({300, 200}, -1000);
  const double scale = zoomed.scale();
  const QPointF centreContent = (QPointF(600, 300) - zoomed.offset()) / scale;
  zoomed.layout({1800, 900});
  // The scale follows the viewport's width, 1800 / 1200 = 1.5, and the content point at the old
  // centre is expected at the new one.
  EXPECT_NEAR(zoomed.scale(), scale * 1.5, kViewportEps);
  const QPointF newCentreContent = (QPointF(900, 450) - zoomed.offset()) / zoomed.scale();
  EXPECT_NEAR(newCentreContent.x(), centreContent.x(), 1e-6);
  EXPECT_NEAR(newCentreContent.y(), centreContent.y(), 1e-6);
  EXPECT_FALSE(zoomed.autoFit());

  zoomed.fitToViewport();
  // Lays out again at the same size to get the fitted transform: min(1800 / 6000, 900 / 4000) =
  // 0.225.
  zoomed.layout({1800, 900});
  EXPECT_NEAR(zoomed.scale(), 0.225, kViewportEps);
  EXPECT_TRUE(zoomed.autoFit());
}

TEST(ZoomableViewportReports, NearEqualTransformsAreReportedOnceAndFitKeyForcesAReport) {
  ZoomableViewportState state({6000, 4000}, QStringLiteral("a.jpg"));
  EXPECT_FALSE(state.takeTransformReport().has_value());  // no layout yet
  state.layout({1200, 600});
  // Taking a report uses it up, so a second call without a change gives nothing.
  ASSERT_TRUE(state.takeTransformReport().has_value());
  EXPECT_FALSE(state.takeTransformReport().has_value());

  // Moves below half a pixel are not worth a report; the sum of them eventually is.
  ZoomableViewportState large = laidOut({6000, 4000}, {1200, 600});
  large.applyWheelZoom({600, 300}, -1000);
  // This report becomes the base that the next moves are measured from.
  ASSERT_TRUE(large.takeTransformReport().has_value());
  large.applyPanDelta({0.3, 0.3});
  EXPECT_FALSE(large.takeTransformReport().has_value());
  // 0.3 + 0.3 = 0.6 is past half a pixel. A move too small to report must not shift the base, or
  // slow drags would never be reported.
  large.applyPanDelta({0.3, 0.0});
  EXPECT_TRUE(large.takeTransformReport().has_value());

  EXPECT_FALSE(state.setFitKey(QStringLiteral("a.jpg")));
  // A new key makes the next transform due for a report although size, scale and offset come out
  // as before; setting the same key again changes nothing.
  EXPECT_TRUE(state.setFitKey(QStringLiteral("b.jpg")));
  state.layout({1200, 600});
  EXPECT_TRUE(state.takeTransformReport().has_value());
}

// Offsets may differ by less than 0.5 per axis and scales by about 1e-4; the fit scale already
// differs at 2e-5, and sizes differ at 1e-9.
TEST(ZoomableViewportReports, NearEqualsTolerances) {
  const ZoomableViewportTransform base{1.0, {10, 10}, 0.5, {100, 100}, {50, 50}};
  struct Case {
    const char* what;
    ZoomableViewportTransform other;
    bool near;
  };
  // Copies `base` and changes one field, so each row tests a single tolerance.
  auto with = [&](auto change) {
    ZoomableViewportTransform t = base;
    change(t);
    return t;
  };
  const Case cases[] = {
      {"same", base, true},
      {"offset 0.49", with([](auto& t) { t.offset += QPointF(0.49, -0.49); }), true},
      {"offset 0.5", with([](auto& t) { t.offset += QPointF(0.5, 0); }), false},
      {"scale 0.9e-4", with([](auto& t) { t.scale += 0.9e-4; }), true},
      {"scale 1.1e-4", with([](auto& t) { t.scale += 1.1e-4; }), false},
      {"fit 2e-5", with([](auto& t) { t.fitScale += 2e-5; }), false},
      {"viewport 1e-9", with([](auto& t) { t.viewportSize.rwidth() += 1e-9; }), false},
      {"content", with([](auto& t) { t.contentSize.rheight() += 1; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomableViewportTransform::nearEquals(&base, &c.other), c.near) << c.what;
  // A missing transform is unlike any present one, while two missing ones are equal.
  EXPECT_FALSE(ZoomableViewportTransform::nearEquals(&base, nullptr));
  EXPECT_TRUE(ZoomableViewportTransform::nearEquals(nullptr, nullptr));
  // The offset is the rectangle's corner; its size is the content's 50 × 50 times scale 1.
  EXPECT_EQ(base.contentRectInViewport(), QRectF(10, 10, 50, 50));
}

// With a pan cursor a drag reports one start and one end. Without it each of the three moves
// reports a start and the gesture's end reports nothing.
TEST(ZoomableViewportDrag, PanActiveCallsDependOnThePanCursor) {
  struct Case {
    bool hasCursor;
    int startsOverThreeMoves;
    bool endsOnce;
  };
  for (const Case c : {Case{false, 3, false}, Case{true, 1, true}}) {
    ZoomableViewportState state = laidOut({4000, 4000}, {1000, 1000});
    state.applyWheelZoom({500, 500}, -1000);  // 1100 wide: 100 to pan over
    const double startX = state.offset().x();
    state.setHasPanCursor(c.hasCursor);
    int starts = 0;
    for (int i = 0; i < 3; ++i) starts += state.gestureUpdate({500, 500}, {-10, -10}, 1.0).panStarted ? 1 : 0;
    EXPECT_EQ(starts, c.startsOverThreeMoves);
    EXPECT_EQ(state.gestureEnd().panEnded, c.endsOnce);
    // The content moves by 3 × -10 in both cases. It starts at -50 and stops at -80, inside the
    // limit of -100, so no clamping blurs the sum.
    EXPECT_NEAR(state.offset().x(), startX - 30, 1e-9);
  }
  // A drag that does not move starts nothing; a pinch zooms about the clamped focal point.
  ZoomableViewportState state = laidOut({4000, 4000}, {1000, 1000});
  EXPECT_FALSE(state.gestureUpdate({500, 500}, {0, 0}, 1.0).panStarted);
  // The pinch of 2.0 is cut to 1.2, as in the pinch test, so the fit of 0.25 becomes 0.3.
  state.gestureUpdate({500, 500}, {0, 0}, 2.0);
  EXPECT_NEAR(state.scale(), 0.25 * 1.2, kViewportEps);
  // Turning panning off during an active drag ends it.
  state.setHasPanCursor(true);
  EXPECT_TRUE(state.gestureUpdate({500, 500}, {5, 5}, 1.0).panStarted);
  // The end is reported by the switch itself, so the caller need not wait for the gesture to
  // finish.
  EXPECT_TRUE(state.setPanEnabled(false).panEnded);
  EXPECT_FALSE(state.panActive());
}

}  // namespace
