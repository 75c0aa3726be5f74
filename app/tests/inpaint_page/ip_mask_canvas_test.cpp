// The mask canvas in a real window, driven with mouse, wheel and key events through the window to the
// widget under the pointer: where a press starts a stroke, drags held to the photo, one-point strokes,
// erasing only pending red, panning with Ctrl or the middle button, wheel zoom, trackpad swipes, the
// platform's pinch and a touch screen's pinch, comparing with backslash, and no strokes while a repair runs; the view's fit and resize rules and the brush radius without a window.
#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

#include "inpaint/page/ip_canvas_view.h"
#include "ip_canvas_window_fixture.h"

namespace {

using ip_test::isGrey;
using ip_test::isMaskRed;
using ip_test::kFitScale;
using test_support::ptInWindow;

// Drives the canvas through its window and checks three things: the strokes kept in the state, the
// view's scale and offset, and the pixels drawn. At the fit scale of 10 the photo starts 50 pixels
// below the canvas top, so local (200, 240) is photo point (20, 19). Before pixels are read, the
// pointer is moved off the spot and repaint() is called, so that the brush ring does not cover
// what is tested. The last tests use the view and the radius rule alone, with no window.
class IpMaskCanvasTest : public ip_test::IpCanvasWindowFixture {};

TEST_F(IpMaskCanvasTest, APressStartsAStrokeOnlyOnThePhotoEdgesIncluded) {
  ASSERT_DOUBLE_EQ(canvas->view().scale(), kFitScale);
  struct Case {
    const char* name;
    QPoint local;
    bool starts;
  };
  const Case cases[] = {{"half a unit right of the last column", {395, 100}, false},
                        {"on the last column", {390, 100}, true},
                        {"above the photo", {200, 45}, false},
                        {"on the last row", {200, 240}, true}};
  // A running count, so a press that should start nothing is caught as well as one that starts two
  // strokes.
  std::size_t expected = 0;
  for (const Case& entry : cases) {
    const QPoint point = ptInWindow(canvas, entry.local);
    press(point);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, point);
    if (entry.starts) ++expected;
    ASSERT_EQ(strokes().size(), expected) << entry.name;
    if (entry.starts) {
      EXPECT_EQ(strokes().back().points.size(), 1u) << entry.name << ": a press alone is one point";
    }
  }
  // The last case pressed at local (200, 240): 200 / 10 is 20, and (240 - 50) / 10 is 19.
  EXPECT_EQ(strokes().back().points.front(), QPointF(20, 19));
}

TEST_F(IpMaskCanvasTest, ADragLeavingThePhotoKeepsDrawingAlongItsEdge) {
  // The drag ends at y = (295 - 50) / 10 = 24.5, well below the last row at 19 but still on the
  // canvas.
  drag(at({20, 10}), ptInWindow(canvas, QPoint(200, 295)));
  ASSERT_EQ(strokes().size(), 1u);
  const std::vector<QPointF>& points = strokes().front().points;
  EXPECT_GT(points.size(), 3u);
  EXPECT_EQ(points.back(), QPointF(20, 19)) << "held on the last row";
  // The points on the way are checked too, since holding just the final one to the photo would
  // pass the line above.
  EXPECT_TRUE(std::ranges::all_of(points, [](QPointF p) { return p.y() <= 19; }));
}

TEST_F(IpMaskCanvasTest, AOnePointStrokeIsADiscOfTranslucentRed) {
  state->setBrushRatio(0.1);  // radius 2 units, 20 pixels on screen
  const QPoint point = at({10, 10});
  press(point);
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, point);
  QTest::mouseMove(handle(), ptInWindow(canvas, QPoint(2, 2)));  // the ring away from the disc
  repaint();
  EXPECT_TRUE(isMaskRed(pixel({10, 10})));
  EXPECT_TRUE(isMaskRed(pixel({11.5, 10})));
  // 3 units from the centre is beyond the radius of 2, while the point tested above is 1.5 away
  // and inside.
  EXPECT_TRUE(isGrey(pixel({13, 10}))) << "outside the disc the photo shows";
  const QColor red = pixel({10, 10});
  EXPECT_LT(red.red(), 230) << "40 % over the photo, not opaque";
}

TEST_F(IpMaskCanvasTest, ErasingClearsOnlyPendingRed) {
  state->setBrushRatio(0.1);
  drag(at({5, 10}), at({35, 10}));
  // The erase crosses the red band at x = 20 with a radius of 2, so it clears about 18 to 22 and
  // leaves the points at 8 and 32 red.
  drag(at({20, 2}), at({20, 18}), Qt::RightButton);
  ASSERT_EQ(strokes().size(), 2u);
  // An erase is kept as a stroke of its own in the list; it does not take the painted one out.
  EXPECT_TRUE(strokes().back().isErase);
  QTest::mouseMove(handle(), ptInWindow(canvas, QPoint(2, 2)));
  repaint();
  EXPECT_TRUE(isGrey(pixel({20, 10}))) << "erased";
  EXPECT_TRUE(isMaskRed(pixel({8, 10})));
  EXPECT_TRUE(isMaskRed(pixel({32, 10})));

  // Over a repaired preview without pending strokes an erase shows nothing.
  await(state->runInpaint());
  settle();
  repaint();
  // This point lies 5 units above the painted band, outside its radius, and its colour before the
  // erase is the measure for afterwards.
  const QColor repaired = pixel({30, 5});
  drag(at({28, 5}), at({32, 5}), Qt::RightButton);
  QTest::mouseMove(handle(), ptInWindow(canvas, QPoint(2, 2)));
  repaint();
  EXPECT_EQ(pixel({30, 5}), repaired);
}

TEST_F(IpMaskCanvasTest, CtrlOrTheMiddleButtonPansAndPaintsNothing) {
  // At the fit scale the photo is just as wide as the canvas, so it is zoomed in first to leave
  // room for panning sideways.
  for (int notch = 0; notch < 8; ++notch) test_support::ptWheelOn(canvas, QPoint(200, 150), 1);
  ASSERT_GT(canvas->view().scale(), kFitScale);
  struct Case {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"ctrl and left", Qt::LeftButton, Qt::ControlModifier},
                        {"middle", Qt::MiddleButton, Qt::NoModifier},
                        {"ctrl and middle", Qt::MiddleButton, Qt::ControlModifier}};
  for (const Case& entry : cases) {
    const QPointF before = canvas->view().panOffset();
    // Goes to the side with room: an offset below -1 means part of the photo is hidden on the
    // left, so it can move right; otherwise it moves left.
    const double direction = before.x() < -1 ? 1 : -1;
    drag(ptInWindow(canvas, QPoint(200, 150)), ptInWindow(canvas, QPoint(200 + int(direction * 30), 150)), entry.button,
         entry.modifiers);
    // The photo follows the pointer one to one on screen, whatever the scale is.
    EXPECT_DOUBLE_EQ(canvas->view().panOffset().x(), before.x() + direction * 30) << entry.name;
    EXPECT_TRUE(strokes().empty()) << entry.name;
  }
  EXPECT_FALSE(canvas->view().autoFit());
}

TEST_F(IpMaskCanvasTest, AWheelNotchTowardsTheUserZoomsOutByTheTenPercentLimit) {
  test_support::ptWheelOn(canvas, QPoint(200, 150), -1);
  EXPECT_DOUBLE_EQ(canvas->view().scale(), kFitScale * 0.9) << "e^-0.11 is held to 0.9";
  test_support::ptWheelOn(canvas, QPoint(200, 150), 1);
  // The limits are not inverse to each other: from 10 the scale goes to 9 and then to 9.9, so a
  // notch out and a notch in do not return to the fit.
  EXPECT_DOUBLE_EQ(canvas->view().scale(), kFitScale * 0.9 * 1.1);
}

// Gesture events as the window system hands them to the widget under the pointer.
void sendNativeGesture(QWidget* widget, Qt::NativeGestureType type, QPointF local, double value) {
  // The event is delivered directly and handled before sendEvent() returns, so callers can read
  // the view on the next line.
  QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                            widget->mapToGlobal(local), value, QPointF());
  QCoreApplication::sendEvent(widget, &event);
}
void sendTrackpadSwipe(QWidget* widget, QPointF local, QPoint pixelDelta) {
  // The pixel delta is what marks a trackpad here; a wheel notch is sent by ptWheelOn() instead.
  QWheelEvent wheel(local, widget->mapToGlobal(local), pixelDelta, QPoint(0, pixelDelta.y()), Qt::NoButton,
                    Qt::NoModifier, Qt::ScrollUpdate, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

TEST_F(IpMaskCanvasTest, TrackpadSwipesAndThePlatformsPinchZoomAboutThePointer) {
  const QPointF anchor(200, 60);  // on the photo, off its centre
  // Taken before the first zoom and compared after every later one, so a small drift at each step
  // would add up and show.
  const QPointF photoPointUnder = canvas->view().toImage(anchor);

  sendTrackpadSwipe(canvas, anchor, QPoint(0, -50));  // two fingers towards the user
  // The factor is e^-0.055, about 0.946, inside the ten percent limit, so the exponential itself
  // is tested and not the limit.
  EXPECT_NEAR(canvas->view().scale(), kFitScale * std::exp(-0.0011 * 50), 1e-9) << "a swipe zooms, not pans";
  EXPECT_NEAR(canvas->view().toImage(anchor).x(), photoPointUnder.x(), 1e-9);

  const double before = canvas->view().scale();
  sendNativeGesture(canvas, Qt::BeginNativeGesture, anchor, 0);
  // The values of one pinch are summed onto 1, and the change is then divided by five: 0.5 becomes
  // 0.1, a factor of 1.1.
  sendNativeGesture(canvas, Qt::ZoomNativeGesture, anchor, 0.5);   // the scale now 1.5
  sendNativeGesture(canvas, Qt::ZoomNativeGesture, anchor, 0.0);   // no change: nothing
  sendNativeGesture(canvas, Qt::EndNativeGesture, anchor, 0);
  EXPECT_NEAR(canvas->view().scale(), before * 1.1, 1e-9) << "1.5 damped to a fifth of its change";
  sendNativeGesture(canvas, Qt::BeginNativeGesture, anchor, 0);
  sendNativeGesture(canvas, Qt::ZoomNativeGesture, anchor, -0.5);  // a new pinch starts from 1
  // The sum starts again at 1 and falls to 0.5, a change of -0.5 that is damped to -0.1, hence 0.9
  // on top of the first pinch.
  EXPECT_NEAR(canvas->view().scale(), before * 1.1 * 0.9, 1e-9);
  EXPECT_NEAR(canvas->view().toImage(anchor).x(), photoPointUnder.x(), 1e-9) << "the photo point stays put";
  EXPECT_NEAR(canvas->view().toImage(anchor).y(), photoPointUnder.y(), 1e-9);
  EXPECT_FALSE(canvas->view().autoFit());
  EXPECT_TRUE(strokes().empty());
}

TEST_F(IpMaskCanvasTest, ATouchPinchZoomsAboutTheFingersAndPaintsNothing) {
  // Static, so that the process registers one touch screen however often the test is repeated.
  static QPointingDevice* screen = QTest::createTouchDevice();
  QWindow* shown = canvas->window()->windowHandle();
  const QPoint centre = ptInWindow(canvas, QPoint(200, 100));
  const QPointF photoPointUnder = canvas->view().toImage(QPointF(200, 100));
  // The sequence is a temporary and sends its event when it is destroyed at the end of the
  // statement, so both fingers arrive in one event.
  QTest::touchEvent(shown, screen).press(0, centre - QPoint(40, 0)).press(1, centre + QPoint(40, 0));
  for (int step = 1; step <= 4; ++step) {
    // The fingers start 80 pixels apart and move to 100, 120, 140 and 160, always even about the
    // same centre.
    QTest::touchEvent(shown, screen).move(0, centre - QPoint(40 + 10 * step, 0)).move(1, centre + QPoint(40 + 10 * step, 0));
  }
  QTest::touchEvent(shown, screen).release(0, centre - QPoint(80, 0)).release(1, centre + QPoint(80, 0));
  QCoreApplication::processEvents();

  const double scale = canvas->view().scale();
  EXPECT_GT(scale, kFitScale * 1.1) << "the fingers twice as far apart";
  // Twice the distance damped to a fifth gives 1.2 at most. Applying each step's total on top of
  // the one before would give 1.05 × 1.1 × 1.15 × 1.2, about 1.59.
  EXPECT_LT(scale, kFitScale * 1.2) << "damped to a fifth of the change, never compounding";
  EXPECT_NEAR(canvas->view().toImage(QPointF(200, 100)).x(), photoPointUnder.x(), 0.05) << "about the fingers";
  EXPECT_TRUE(strokes().empty()) << "the first finger painted nothing";
  // A stroke begun by the first finger must not be left open either, as it would not yet be in the
  // list.
  EXPECT_FALSE(state->currentStroke().has_value());
}

TEST_F(IpMaskCanvasTest, BackslashComparesOnlyWithARepairAndWithoutModifiers) {
  QTest::mouseClick(handle(), Qt::LeftButton, {}, ptInWindow(canvas, QPoint(200, 20)));  // focus, off the photo
  ASSERT_TRUE(canvas->hasFocus());
  QTest::keyPress(handle(), Qt::Key_Backslash);
  EXPECT_FALSE(state->showOriginal()) << "no repaired preview: not handled";
  QTest::keyRelease(handle(), Qt::Key_Backslash);

  draw({{10, 10}, {12, 10}});
  await(state->runInpaint());
  settle();
  repaint();
  const QColor repaired = pixel({11, 10});
  // A dark repair against the grey original is what lets the cases below tell the two pictures
  // apart.
  ASSERT_LT(repaired.lightness(), 40) << "the preview blacks out the painted area";
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool compares;
  };
  const Case cases[] = {{"alone", Qt::NoModifier, true},   {"shift", Qt::ShiftModifier, false},
                        {"ctrl", Qt::ControlModifier, false}, {"alt", Qt::AltModifier, false},
                        {"meta", Qt::MetaModifier, false}};
  for (const Case& entry : cases) {
    QTest::keyPress(handle(), Qt::Key_Backslash, entry.modifiers);
    repaint();
    EXPECT_EQ(state->showOriginal(), entry.compares) << entry.name;
    EXPECT_EQ(isGrey(pixel({11, 10})), entry.compares) << entry.name << ": the original shows";
    QTest::keyRelease(handle(), Qt::Key_Backslash, entry.modifiers);
    repaint();
    EXPECT_FALSE(state->showOriginal()) << entry.name;
    // The release brings back exactly the earlier colour, so each case starts from the repaired
    // picture.
    EXPECT_EQ(pixel({11, 10}), repaired) << entry.name;
  }
  QTest::keyPress(handle(), Qt::Key_Backslash);
  // The key is still down: its release would go to another widget, so the canvas has to end the
  // compare when the focus goes.
  canvas->clearFocus();
  EXPECT_FALSE(state->showOriginal()) << "losing the focus ends the compare";
}

TEST_F(IpMaskCanvasTest, WhileARepairRunsNoStrokeStartsAndTheNoteShows) {
  draw({{10, 10}});
  engine.repairGate.close();
  // The task starts running at the call and stops at the closed gate, so the state is already
  // repairing on the next line. It is kept in a variable so that it can be awaited at the end.
  QCoro::Task<> repairing = state->runInpaint();
  ASSERT_TRUE(state->isRepairing());
  drag(at({20, 10}), at({30, 10}));
  EXPECT_EQ(strokes().size(), 1u);
  const QImage shown = canvas->grab().toImage();
  // Local (100, 150) is photo point (10, 10), the centre of the stroke drawn above.
  EXPECT_FALSE(isMaskRed(shown.pixelColor(100, 150))) << "the mask is hidden";
  bool noteDrawn = false;
  // Scans one row, 28 pixels above the bottom of the 300 pixel canvas, and stops at the first dark
  // pixel, so the check does not depend on where the text of the note lies.
  for (int x = 12; x < 60 && !noteDrawn; ++x) noteDrawn = shown.pixelColor(x, 300 - 28).lightness() < 40;
  EXPECT_TRUE(noteDrawn) << "the dark box in the lower left";
  EXPECT_EQ(canvas->cursor().shape(), Qt::BlankCursor);
  // Opened before the wait; with the gate closed the task would not finish.
  engine.repairGate.open();
  await(std::move(repairing));
}

TEST(IpCanvasViewRules, FitResizeAndZoomLimits) {
  IpCanvasView view;
  view.layout(QSizeF(1000, 800), QSizeF(10, 10), true);
  // The smaller of 1000 / 10 and 800 / 10 is taken. The photo is then 800 wide, which leaves 200
  // to share, 100 on either side.
  EXPECT_DOUBLE_EQ(view.scale(), 80) << "a fit may pass the zoom limit";
  EXPECT_EQ(view.panOffset(), QPointF(100, 0));

  struct Case {
    const char* name;
    bool zoomFirst;
    bool fitAfter;
    // Zero means that no refit is expected and that the scale should follow the width of the
    // canvas instead.
    double expectedScale;
  };
  const QSizeF photo(400, 200);
  // The new fit is the smaller of 1500 / 400 = 3.75 and 800 / 200 = 4. After the manual zoom the
  // scale is 2.5 × 1.1 = 2.75 and grows by 1500 / 1000 to 4.125, so the two outcomes cannot be
  // confused.
  for (const Case& entry : {Case{"after a manual zoom", true, false, 0}, Case{"after the fit button", true, true, 3.75},
                            Case{"while fitting", false, false, 3.75}}) {
    IpCanvasView resized;
    resized.layout(QSizeF(1000, 800), photo, true);
    if (entry.zoomFirst) resized.wheelZoom(QPointF(500, 400), -100, photo);
    // The last argument asks for a fit, which puts the view back into fitting after the manual
    // zoom.
    if (entry.fitAfter) resized.layout(QSizeF(1000, 800), photo, true);
    const double before = resized.scale();
    const QPointF centreImage = resized.toImage(QPointF(500, 400));
    resized.layout(QSizeF(1500, 800), photo, false);
    if (entry.expectedScale == 0) {
      EXPECT_DOUBLE_EQ(resized.scale(), before * 1.5) << entry.name;
      // The middle of the wider canvas is at 750, and the photo point that was in the old middle
      // must now be there.
      const QPointF centreNow = resized.toImage(QPointF(750, 400));
      EXPECT_NEAR(centreNow.x(), centreImage.x(), 1e-9) << entry.name;
      EXPECT_NEAR(centreNow.y(), centreImage.y(), 1e-9) << entry.name;
    } else {
      EXPECT_DOUBLE_EQ(resized.scale(), entry.expectedScale) << entry.name << ": refitted";
    }
  }

  IpCanvasView zoomed;
  zoomed.layout(QSizeF(100, 100), QSizeF(10, 10), true);
  // A negative delta zooms in. A hundred steps of 1.1 are far more than the range needs, so the
  // scale must come to rest on the limit itself.
  for (int i = 0; i < 100; ++i) zoomed.wheelZoom(QPointF(50, 50), -100, QSizeF(10, 10));
  EXPECT_DOUBLE_EQ(zoomed.scale(), IpCanvasView::kMaxScale);
  for (int i = 0; i < 200; ++i) zoomed.wheelZoom(QPointF(50, 50), 100, QSizeF(10, 10));
  EXPECT_DOUBLE_EQ(zoomed.scale(), IpCanvasView::kMinScale);
}

TEST(IpCanvasViewRules, TheBrushRadiusFollowsTheShortSide) {
  EXPECT_DOUBLE_EQ(ipBrushRadius(std::nullopt, 0.15), 10);
  EXPECT_DOUBLE_EQ(ipBrushRadius(QSizeF(2000, 1500), 0.15), 225) << "4000 × 3000 pixels at ratio 2";
  // 3 × 0.005 is 0.015, which the lower bound raises to 1.
  EXPECT_DOUBLE_EQ(ipBrushRadius(QSizeF(4, 3), 0.005), 1) << "never below 1";
}

}  // namespace
