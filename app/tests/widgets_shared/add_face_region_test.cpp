/*
 * Checks how a box dragged on screen becomes a rectangle in image pixels, and how the two surfaces
 * that take such drags report it. The geometry tests call the conversion functions directly with
 * hand-made transforms. The surface tests share a fixture that lays an overlay or an Alt-drag
 * layer over a 1200 × 600 host, sends mouse events, and then reads the confirmed signal and the
 * recorded info bars. A box that is large enough ends in the signal, one that is too small in a
 * warning, and an abandoned one in neither.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/add_face_modifier_drag_layer.h"
#include "page/component/common/add_face_region_geometry.h"
#include "page/component/common/add_face_region_overlay.h"
#include "recording_view_util.h"

namespace {

// The fields are scale, offset, fit scale, viewport size and image size; the sizes are both 1000 ×
// 1000, so at scale 1 without an offset a viewport point equals its image pixel.
ZoomableViewportTransform transformAt(double scale, QPointF offset = {0, 0}) {
  return {scale, offset, scale, QSizeF(1000, 1000), QSizeF(1000, 1000)};
}

TEST(AddFaceGeometry, DragToImageRectangle) {
  struct Case {
    const char* what;
    QPointF a, b;
    ZoomableViewportTransform transform;
    std::optional<QRectF> expected;
  };
  const QSize image(1000, 1000);
  // A point converts as (point - offset) / scale, the result is clipped to the image, and a side
  // under 48 image pixels gives no box. At zoom 4 the drag from 100 to 200 covers pixels 25 to 50,
  // only 25 wide. With an offset of 20, x from -100 to 60 becomes -120 to 40, and clipping leaves
  // 40.
  const Case cases[] = {
      {"forward", {10, 20}, {110, 220}, transformAt(1), QRectF(10, 20, 100, 200)},
      {"reverse", {110, 220}, {10, 20}, transformAt(1), QRectF(10, 20, 100, 200)},
      {"exactly 48", {0, 0}, {48, 48}, transformAt(1), QRectF(0, 0, 48, 48)},
      {"47.9 wide", {0, 0}, {47.9, 200}, transformAt(1), std::nullopt},
      {"zoom 4: 25 px", {100, 100}, {200, 200}, transformAt(4), std::nullopt},
      {"zoom 0.25: 400 px", {100, 100}, {200, 200}, transformAt(0.25), QRectF(400, 400, 400, 400)},
      {"letterbox leaves 40", {-100, 50}, {60, 150}, transformAt(1, {20, 0}), std::nullopt},
      {"letterbox leaves 50", {-100, 50}, {70, 150}, transformAt(1, {20, 0}), QRectF(0, 50, 50, 100)},
      {"past the far edge", {950, 950}, {2000, 2000}, transformAt(1), QRectF(950, 950, 50, 50)},
      {"zero scale", {0, 0}, {500, 500}, transformAt(0), std::nullopt},
      {"negative scale", {0, 0}, {500, 500}, transformAt(-1), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewportDragToImageRect(c.a, c.b, image, c.transform), c.expected) << c.what;
  }
  // The last argument replaces the default minimum side, so 12 pixels are enough here.
  EXPECT_EQ(viewportDragToImageRect({0, 0}, {12, 12}, image, transformAt(1), 12), QRectF(0, 0, 12, 12));
}

TEST(AddFaceGeometry, StaleOrMissingTransformFallsBackToTheFit) {
  const QSize image(6000, 4000);
  const ZoomableViewportTransform current{0.3, {-10, -20}, 0.15, {1200, 600}, {6000, 4000}};
  // The viewport differs from the reported one by half a unit, which still counts as the same
  // size, so the reported scale of 0.3 is kept.
  EXPECT_EQ(addFaceEffectiveTransform(image, current, {1200.5, 600}).scale, 0.3);
  // The three values are no transform, one made for another image size and one made for another
  // viewport size.
  for (const std::optional<ZoomableViewportTransform>& stale :
       {std::optional<ZoomableViewportTransform>{}, std::optional(ZoomableViewportTransform{0.3, {}, 0.15, {1200, 600}, {3000, 2000}}),
        std::optional(ZoomableViewportTransform{0.3, {}, 0.15, {800, 600}, {6000, 4000}})}) {
    const ZoomableViewportTransform fit = addFaceEffectiveTransform(image, stale, {1200, 600});
    // The fit takes the smaller of 1200 / 6000 = 0.2 and 600 / 4000 = 0.15. The photo is then 900
    // wide, which leaves (1200 - 900) / 2 = 150 on the left.
    EXPECT_DOUBLE_EQ(fit.scale, 0.15);
    EXPECT_DOUBLE_EQ(fit.fitScale, 0.15);
    EXPECT_EQ(fit.offset, QPointF(150, 0));
  }
  // An image without a size gives no ratio to divide by, so the scale falls back to 1.
  EXPECT_EQ(addFaceEffectiveTransform({0, 0}, std::nullopt, {100, 100}).scale, 1.0);
  // The corners may come in either order; the rectangle runs from the smaller to the larger one.
  EXPECT_EQ(addFaceSelectionInViewport(QPointF(5, 9), QPointF(1, 2)), QRectF(QPointF(1, 2), QPointF(5, 9)));
  EXPECT_FALSE(addFaceSelectionInViewport(QPointF(5, 9), std::nullopt).has_value());
}

// Holds what both surfaces need: a host widget and a view util that records messages. Tests create
// the surface with new, and place() hands it to the host, which deletes it as its child.
template <class Surface>
class AddFaceSurfaceTest : public testing::Test {
 protected:
  void place(Surface& surface) {
    surface.setImageSize({6000, 4000});  // fits a 1200 × 600 area at 0.15 from x = 150
    surface.setViewUtil(viewUtil);
    host.resize(1200, 600);
    surface.setParent(&host);
    // The surface covers the host from its origin, so the event positions used in the tests are
    // also viewport coordinates.
    surface.setGeometry(0, 0, 1200, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  void drag(QWidget* target, QPoint from, QPoint to) {
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    QTest::mouseMove(target, to);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to);
  }
  // Wants exactly one bar since the fixture was built, so a repeated warning fails as well as a
  // missing one.
  bool warnedTooSmall() const {
    return viewUtil->bars.size() == 1 && viewUtil->bars[0].title == QStringLiteral("提示") &&
           viewUtil->bars[0].content == QStringLiteral("框选区域过小，请拖大后再试") &&
           viewUtil->bars[0].severity == InfoBarSeverity::Warning;
  }

  QWidget host;
  std::shared_ptr<RecordingViewUtil> viewUtil = std::make_shared<RecordingViewUtil>();
};

using AddFaceOverlayTest = AddFaceSurfaceTest<AddFaceRegionOverlay>;

TEST_F(AddFaceOverlayTest, ConfirmsLargeBoxesInImagePixelsAndWarnsOnSmallOnes) {
  auto* overlay = new AddFaceRegionOverlay;
  place(*overlay);
  QSignalSpy confirmed(overlay, &AddFaceDragSurface::confirmed);
  // 30 screen units at the fitted 0.15 are 200 image pixels.
  drag(overlay, {300, 300}, {330, 330});
  ASSERT_EQ(confirmed.count(), 1);
  const QRectF box = confirmed.at(0).at(0).toRectF();
  // The left edge is (300 - 150) / 0.15 = 1000; the tolerance is there because 0.15 has no exact
  // binary form.
  EXPECT_NEAR(box.left(), 1000, 1e-6);
  EXPECT_NEAR(box.width(), 200, 1e-6);
  EXPECT_FALSE(overlay->isDragging());
  EXPECT_TRUE(viewUtil->bars.empty());

  // Starting in the letterbox (x < 150) keeps only the part on the photo: 3 units = 20 px.
  drag(overlay, {100, 300}, {153, 400});
  // The count stays at 1 from the first drag: 20 pixels are below the minimum of 48.
  EXPECT_EQ(confirmed.count(), 1);
  EXPECT_TRUE(warnedTooSmall());

  QSignalSpy cancelled(overlay, &AddFaceRegionOverlay::cancelled);
  QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(AddFaceOverlayTest, UsesTheReportedTransformWhenItFits) {
  auto* overlay = new AddFaceRegionOverlay;
  place(*overlay);
  // Both sizes match those set in place(), so this transform is used. Under the fit the same drag
  // would be (200 - 150) / 0.15 = 333 pixels wide and would be confirmed.
  overlay->setTransform(ZoomableViewportTransform{4, {0, 0}, 0.15, {1200, 600}, {6000, 4000}});
  QSignalSpy confirmed(overlay, &AddFaceDragSurface::confirmed);
  drag(overlay, {100, 100}, {200, 200});  // 25 × 25 pixels at a zoom of 4
  EXPECT_EQ(confirmed.count(), 0);
  EXPECT_TRUE(warnedTooSmall());
}

class AddFaceLayerTest : public AddFaceSurfaceTest<AddFaceModifierDragLayer> {
 protected:
  void SetUp() override {
    // The layer asks this callback whether Alt is down, so the tests decide the answer without a
    // real keyboard.
    layer = new AddFaceModifierDragLayer(nullptr, [this] { return altDown; });
    place(*layer);
  }
  void setAlt(bool down) {
    // Set before the key event is sent, so that the layer finds the new state if it asks while
    // handling the event.
    altDown = down;
    if (down) {
      QTest::keyPress(layer, Qt::Key_Alt, Qt::AltModifier);
    } else {
      QTest::keyRelease(layer, Qt::Key_Alt);
    }
  }

  bool altDown = false;
  AddFaceModifierDragLayer* layer = nullptr;
};

TEST_F(AddFaceLayerTest, AltDragDrawsABoxAndPlainInputPassesThrough) {
  QSignalSpy confirmed(layer, &AddFaceDragSurface::confirmed);
  EXPECT_FALSE(layer->isCapturingPointer());
  // While Alt is up, Qt hands mouse events to whatever lies under the layer.
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  setAlt(true);
  EXPECT_TRUE(layer->isCapturingPointer());
  EXPECT_TRUE(layer->isHintShown());
  drag(layer, {300, 300}, {330, 330});
  EXPECT_EQ(confirmed.count(), 1);
  // An Alt-click without movement is a zero-size box.
  QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(confirmed.count(), 1);
  EXPECT_TRUE(warnedTooSmall());
}

TEST_F(AddFaceLayerTest, ReleasingAltOrLeavingTheAppDropsTheBox) {
  QSignalSpy confirmed(layer, &AddFaceDragSurface::confirmed);
  setAlt(true);
  QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(300, 300));
  QTest::mouseMove(layer, QPoint(400, 400));
  ASSERT_TRUE(layer->isDragging());
  setAlt(false);
  EXPECT_FALSE(layer->isDragging());
  EXPECT_FALSE(layer->isCapturingPointer());
  // The button comes up after the box was dropped, so this release must neither confirm a box nor
  // warn about a small one.
  QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(400, 400));
  EXPECT_EQ(confirmed.count(), 0);
  EXPECT_TRUE(viewUtil->bars.empty());

  setAlt(true);
  QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(300, 300));
  // Sent by hand to stand for the app losing focus. No key release arrives and altDown stays true,
  // so the layer has to forget the held key because of this signal alone.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(layer->isDragging());
  EXPECT_FALSE(layer->isModifierHeld());
  EXPECT_FALSE(layer->isHintShown());
}

TEST_F(AddFaceLayerTest, AltPressedAfterTheButtonOrADisabledLayerStartsNoBox) {
  layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // deliver the press to see the rule itself
  QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(300, 300));
  // The button is already down when Alt arrives, and a box starts only from a press made with Alt
  // held.
  setAlt(true);
  QTest::mouseMove(layer, QPoint(400, 400));
  QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(400, 400));
  EXPECT_FALSE(layer->isDragging());
  EXPECT_TRUE(viewUtil->bars.empty());

  // altDown is still true here, so the disabled state has to win over the held key.
  layer->setLayerEnabled(false);
  EXPECT_FALSE(layer->isCapturingPointer());
  EXPECT_FALSE(layer->isVisible());
  EXPECT_FALSE(layer->isHintShown());
}

TEST(AddFaceModeToggleButton, TextAndTooltipFollowTheMode) {
  AddFaceModeToggleButton button;
  EXPECT_EQ(button.text(), QStringLiteral("手动框脸"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("在照片上拖动框选，补检未识别的人脸"));
  button.setActive(true);
  EXPECT_EQ(button.text(), QStringLiteral("取消框选"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("退出框选模式"));
  EXPECT_EQ(button.sizeHint().height(), 28);
  int presses = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++presses; });
  button.resize(button.sizeHint());
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  button.setEnabled(false);
  QTest::mouseClick(&button, Qt::LeftButton);
  // Only the click on the enabled button counts.
  EXPECT_EQ(presses, 1);
}

}  // namespace
