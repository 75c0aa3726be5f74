/*
 * Drives a shown ZoomableViewport with synthetic wheel and mouse events and checks its state and
 * signals. The fixture fits content of 6000 by 4000 into a widget of 1200 by 600, and the tests
 * work from that fit. State can be read straight after an event, while queued reports arrive when
 * afterFrame runs. Each spy on transformChanged is therefore set up after the earlier reports have
 * been flushed.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/zoomable_viewport.h"

namespace {

class ZoomableViewportWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    viewport = std::make_unique<ZoomableViewport>();
    viewport->setContentSize({6000, 4000});
    viewport->setFitKey(QStringLiteral("a.jpg"));
    viewport->resize(1200, 600);
    viewport->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewport.get()));
    afterFrame();
  }
  // Runs the reports queued for after the frame.
  static void afterFrame() { QCoreApplication::sendPostedEvents(); }
  void wheel(QPoint at, QPoint angleDelta, QPoint pixelDelta = {}) {
    QWheelEvent event(at, viewport->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivery is synchronous, so the new scale can be read as soon as this returns.
    QCoreApplication::sendEvent(viewport.get(), &event);
  }

  std::unique_ptr<ZoomableViewport> viewport;
};

TEST_F(ZoomableViewportWidgetTest, WheelZoomsAroundThePointerAndReportsOncePerFrame) {
  QSignalSpy transforms(viewport.get(), &ZoomableViewport::transformChanged);
  QSignalSpy scales(viewport.get(), &ZoomableViewport::scaleChanged);
  // The fit takes the smaller ratio: 1200 / 6000 is 0.2 and 600 / 4000 is 0.15, so the height
  // decides.
  ASSERT_NEAR(viewport->state().scale(), 0.15, 1e-9);
  // Two notches away from the user zoom in twice by 10 %; the reports coalesce into one after the frame.
  wheel({600, 300}, {0, 120});
  wheel({600, 300}, {0, 120});
  EXPECT_NEAR(viewport->state().scale(), 0.15 * 1.1 * 1.1, 1e-9);
  EXPECT_EQ(transforms.count(), 0);
  afterFrame();
  ASSERT_EQ(transforms.count(), 1);
  EXPECT_EQ(scales.count(), 2);
  const auto reported = transforms.takeFirst().at(0).value<ZoomableViewportTransform>();
  EXPECT_NEAR(reported.scale, viewport->state().scale(), 1e-12);
  // A trackpad scroll towards the user zooms out.
  wheel({600, 300}, {}, {0, -40});
  EXPECT_LT(viewport->state().scale(), 0.15 * 1.1 * 1.1);
}

TEST_F(ZoomableViewportWidgetTest, DragPansAndFitKeyRefits) {
  // One notch takes the scale from 0.15 to 0.165, which gives the later refit something to undo.
  // The content then measures 990 by 660 px, taller than the widget.
  wheel({600, 300}, {0, 120});
  QSignalSpy panActive(viewport.get(), &ZoomableViewport::panActiveChanged);
  viewport->setPanCursor(QCursor(Qt::OpenHandCursor));
  const QPointF before = viewport->state().offset();
  QTest::mousePress(viewport.get(), Qt::LeftButton, {}, QPoint(600, 300));
  QTest::mouseMove(viewport.get(), QPoint(620, 310));
  QTest::mouseMove(viewport.get(), QPoint(640, 320));
  QTest::mouseRelease(viewport.get(), Qt::LeftButton, {}, QPoint(640, 320));
  EXPECT_NEAR(viewport->state().offset().x(), before.x() + 40, 1e-9);
  // The vertical offset is capped at 0, so the top edge of the taller content is not dragged down
  // into the widget.
  EXPECT_NEAR(viewport->state().offset().y(), std::min(before.y() + 20, 0.0), 1e-9);
  ASSERT_EQ(panActive.count(), 2);
  EXPECT_TRUE(panActive.at(0).at(0).toBool());
  EXPECT_FALSE(panActive.at(1).at(0).toBool());

  // Flushes what the wheel and the drag queued; otherwise it would be counted with the report of
  // the new key.
  afterFrame();
  QSignalSpy transforms(viewport.get(), &ZoomableViewport::transformChanged);
  viewport->setFitKey(QStringLiteral("b.jpg"));
  afterFrame();
  ASSERT_EQ(transforms.count(), 1);
  EXPECT_NEAR(transforms.at(0).at(0).value<ZoomableViewportTransform>().scale, 0.15, 1e-9);
  // The same key again refits nothing and reports nothing.
  viewport->setFitKey(QStringLiteral("b.jpg"));
  afterFrame();
  EXPECT_EQ(transforms.count(), 1);
}

TEST_F(ZoomableViewportWidgetTest, ApplyPanDeltaReportsAtOnce) {
  wheel({600, 300}, {0, 120});
  afterFrame();
  QSignalSpy transforms(viewport.get(), &ZoomableViewport::transformChanged);
  viewport->applyPanDelta({-30, 0});
  // No afterFrame stands between call and count, so the report has to be made inside the call
  // itself.
  EXPECT_EQ(transforms.count(), 1);
  viewport->setPanEnabled(false);
  viewport->applyPanDelta({-30, 0});
  EXPECT_EQ(transforms.count(), 1);
}

}  // namespace
