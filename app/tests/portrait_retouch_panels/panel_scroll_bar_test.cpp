// The panels' scroll bar: the thumb's size and place, its opacity over time, and the bar in real panels
// driven through the window: shown while the pointer is over the panel, then held and faded on the clock.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>

#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
#include "page/component/common/panel_scroll_bar.h"
#include "pr_panel_fixture.h"

namespace {

TEST(PanelScrollThumbTest, ThumbFollowsThePageAndNeverShrinksBelowEighteenPixels) {
  struct Case {
    int maximum, pageStep, value;
    double start, length;
  };
  // Track of 400 px over [0, maximum].
  const Case cases[] = {
      {0, 400, 0, 0, 400},           // nothing to scroll: the whole track
      {400, 400, 0, 0, 200},         // half the content shown
      {400, 400, 400, 200, 200},     // at the end
      {400, 400, 200, 100, 200},     // halfway
      {99600, 400, 0, 0, 18},        // 1.6 px by proportion: the minimum
      {99600, 400, 99600, 382, 18},  // the minimum thumb still reaches the end
  };
  for (const Case& c : cases) {
    const PanelScrollThumb t = panelScrollThumb(400, 0, c.maximum, c.pageStep, c.value);
    EXPECT_DOUBLE_EQ(t.start, c.start) << c.maximum << " " << c.value;
    EXPECT_DOUBLE_EQ(t.length, c.length) << c.maximum << " " << c.value;
  }
}

TEST(PanelScrollThumbTest, OpacityHoldsSixHundredMillisecondsThenFadesOverThreeHundred) {
  struct Case {
    bool inside;
    std::optional<qint64> since;
    double opacity;
  };
  const Case cases[] = {
      {true, std::nullopt, 1},  {true, 5000, 1},  {false, std::nullopt, 0}, {false, 0, 1},
      {false, 600, 1},          {false, 750, 0.5}, {false, 899, 1.0 / 300}, {false, 900, 0},
      {false, 5000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(panelScrollThumbOpacity(c.inside, c.since), c.opacity, 1e-9) << c.inside << " " << c.since.value_or(-1);
  }
}

// The brightest pixel of the bar's thumb as the user sees it.
int thumbBrightness(PanelScrollBar* bar) {
  const QImage image = bar->window()->grab().toImage();
  const QPoint origin = bar->mapTo(bar->window(), QPoint(0, 0));
  const PanelScrollThumb t = bar->thumb();
  int brightest = 0;
  for (int y = static_cast<int>(t.start) + 3; y < static_cast<int>(t.start + t.length) - 3; ++y) {
    brightest = std::max(brightest, qGray(image.pixel(origin.x() + bar->width() / 2, origin.y() + y)));
  }
  return brightest;
}

class PanelScrollBarTest : public testing::Test {
 protected:
  // The panel sits inside a dark frame, so the pointer can leave it for the frame.
  void host(QWidget* panel) {
    window = std::make_unique<QWidget>();
    window->setStyleSheet(QStringLiteral("background: #101010;"));
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(40, 40, 40, 40);
    row->addWidget(panel);
    panel->setFixedSize(320, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseMove(window->windowHandle(), QPoint(5, 5));
    bar = panel->findChild<PanelScrollBar*>();
    ASSERT_NE(bar, nullptr);
  }
  void pointerInto(QWidget* panel) { QTest::mouseMove(window->windowHandle(), panel->geometry().center()); }
  void pointerOut() { QTest::mouseMove(window->windowHandle(), QPoint(5, 5)); }
  // Drags the thumb down by `dy` with the mouse.
  void dragThumb(int dy) {
    const PanelScrollThumb t = bar->thumb();
    const QPoint grab(bar->width() / 2, static_cast<int>(t.start + t.length / 2));
    pr_test::pressAt(bar, grab);
    pr_test::moveTo(bar, grab + QPoint(0, dy));
    pr_test::releaseAt(bar, grab + QPoint(0, dy));
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  EventBus bus;
  pr_test::RecordingHost recorder;
  std::unique_ptr<QWidget> window;
  PanelScrollBar* bar = nullptr;
};

TEST_F(PanelScrollBarTest, ColourPanelThumbShowsWhilePointedAtThenLingersAndFades) {
  auto* panel = new PrColorAdjustView(PrAdjustState::initial(), false, recorder.callbacks(), bus, clock);
  host(panel);
  ASSERT_GT(bar->maximum(), 0) << "the panel's column must be taller than the panel";
  EXPECT_EQ(bar->thumbOpacity(), 0.0);
  const int hidden = thumbBrightness(bar);

  pointerInto(panel);
  EXPECT_EQ(bar->thumbOpacity(), 1.0);
  const int shown = thumbBrightness(bar);
  EXPECT_GT(shown, hidden + 20);
  dragThumb(60);
  EXPECT_GT(bar->value(), 0);
  EXPECT_GT(bar->thumb().start, 0.0);

  pointerOut();
  clock->advanceBy(600);
  EXPECT_EQ(bar->thumbOpacity(), 1.0);
  clock->advanceBy(150);
  EXPECT_NEAR(bar->thumbOpacity(), 0.5, 1e-9);
  const int half = thumbBrightness(bar);
  EXPECT_LT(half, shown);
  EXPECT_GT(half, hidden);
  clock->advanceBy(200);
  EXPECT_EQ(bar->thumbOpacity(), 0.0);
  EXPECT_EQ(thumbBrightness(bar), hidden);
  EXPECT_EQ(clock->pendingTimers(), 0U) << "the fade stops asking for frames once it is over";

  // Pointing again in the middle of a fade shows the thumb whole, and leaving holds it afresh.
  pointerInto(panel);
  pointerOut();
  clock->advanceBy(400);
  pointerInto(panel);
  EXPECT_EQ(bar->thumbOpacity(), 1.0);
  pointerOut();
  clock->advanceBy(599);
  EXPECT_EQ(bar->thumbOpacity(), 1.0);
}

TEST_F(PanelScrollBarTest, DraggingTheThumbScrollsTheColumn) {
  auto* panel = new PrColorAdjustView(PrAdjustState::initial(), false, recorder.callbacks(), bus, clock);
  host(panel);
  pointerInto(panel);
  dragThumb(2000);
  EXPECT_EQ(bar->value(), bar->maximum());
  dragThumb(-2000);
  EXPECT_EQ(bar->value(), 0);
  // A press on the track below the thumb pages down.
  pr_test::clickAt(bar, QPoint(bar->width() / 2, bar->height() - 2));
  EXPECT_EQ(bar->value(), bar->pageStep());
}

TEST_F(PanelScrollBarTest, CropPanelThumbShowsOnlyWhilePointedAt) {
  auto* panel = new PrCropToolView(PrAdjustState::initial(), 4000, 3000, {}, bus, clock);
  host(panel);
  panel->setFixedSize(320, 200);
  QCoreApplication::processEvents();
  ASSERT_GT(bar->maximum(), 0);
  pointerInto(panel);
  EXPECT_EQ(bar->thumbOpacity(), 1.0);
  dragThumb(20);
  EXPECT_GT(bar->value(), 0);
  pointerOut();
  EXPECT_EQ(bar->thumbOpacity(), 0.0);
  EXPECT_EQ(clock->pendingTimers(), 0U);
}

}  // namespace
