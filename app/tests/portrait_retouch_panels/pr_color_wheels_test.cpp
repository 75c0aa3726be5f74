// The colour editor and colour grading sections driven through the window: wheel drags hold the change
// until the release, read-outs, the range slider's scale, tabs and wheel resets.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_color_editor_section.h"
#include "portrait_retouch/page/pr_color_grading_section.h"
#include "portrait_retouch/page/pr_hue_wheel.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;

// Opens the two wheel sections of a colour panel and plays the page by returning reported states
// to it. Wheels, like sliders, hold their change until the release, so tests read shownState
// during a drag and host.states after it.
class PrColorWheelsTest : public testing::Test {
 protected:
  void build(PrAdjustStatePtr state = PrAdjustState::initial(), bool disabled = false) {
    PrPanelCallbacks callbacks = host.callbacks();
    callbacks.onStateChanged = [this](PrAdjustStatePtr s) {
      host.calls.emplace_back("state");
      host.states.push_back(s);
      panel->setAdjustState(std::move(s));
    };
    panel = std::make_unique<PrColorAdjustView>(std::move(state), disabled, callbacks, bus, clock);
    panel->resize(320, 3600);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QTest::mouseMove(panel->windowHandle(), QPoint(1, 1));
    // Both sections start closed, and one click opens each. The events processed afterwards let
    // the layout settle, because dragWheel takes its points from the wheel's current geometry.
    for (const char* key : {"colorEditor", "colorGrading"}) {
      clickAt(panel->sectionHeader(QString::fromLatin1(key)), QPoint(60, 25));
    }
    QCoreApplication::processEvents();
  }
  // A drag over a wheel through points given relative to its square's centre.
  void dragWheel(PrHueWheel* wheel, std::vector<QPointF> offsets, bool release = true) {
    const QPointF c = wheel->wheelRect().center();
    pr_test::pressAt(wheel, (c + offsets.front()).toPoint());
    for (std::size_t i = 1; i < offsets.size(); ++i) pr_test::moveTo(wheel, (c + offsets[i]).toPoint());
    if (release) pr_test::releaseAt(wheel, (c + offsets.back()).toPoint());
  }
  void type(CustomSlider* s, const QString& text) {
    clock->advanceBy(1000);
    clickAt(s->readout(), QPoint(4, 4));
    s->valueField()->selectAll();
    QTest::keyClicks(s->valueField(), text);
    QTest::keyClick(s->valueField(), Qt::Key_Return);
  }
  CustomSlider* slider(const char* key) const { return panel->findChild<CustomSlider*>(QString::fromLatin1(key)); }

  EventBus bus;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  pr_test::RecordingHost host;
  std::unique_ptr<PrColorAdjustView> panel;
};

TEST_F(PrColorWheelsTest, ColourEditorWheelSteersByAngleAndSendsAtTheRelease) {
  build();
  PrHueWheel* wheel = panel->colorEditor()->wheel();
  const double r = wheel->wheelRect().width() / 2;
  // Passes the top and the left before ending at the right. Only the last direction counts, so the
  // hue is 90.
  dragWheel(wheel, {{0, -r}, {-r, 0}, {r, 0}}, false);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_NEAR(panel->shownState()->ceHueCenter, 90, 1e-9);
  pr_test::releaseAt(wheel, (wheel->wheelRect().center() + QPointF(r, 0)).toPoint());
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_EQ(panel->colorEditor()->readout()->text(), QStringLiteral("H: 90°  范围: ±30°"));
  host.clear();
  // A press without a drag changes nothing; a drag ending at the centre gives 90.
  clickAt(wheel, (wheel->wheelRect().center() + QPointF(0, r / 2)).toPoint());
  EXPECT_TRUE(host.calls.empty());
  dragWheel(wheel, {{0, r / 2}, {0, r / 3}, {0, 0}});
  EXPECT_NEAR(host.states.back()->ceHueCenter, 90, 1e-9);
  // 359.6 is rounded to 360 and not wrapped round to 0.
  EXPECT_EQ(prColorEditorReadout(359.6, 30), QStringLiteral("H: 360°  范围: ±30°"));
}

TEST_F(PrColorWheelsTest, RangeSliderReadsSixteenTakesFiftyAsNinetyAndResetsToThirty) {
  build();
  CustomSlider* range = slider("ceHueRange");
  // The readout uses the slider's own scale and not degrees: the initial range of 30 reads 16, and
  // a typed 50 is stored as 90.
  EXPECT_EQ(range->displayText(), QStringLiteral("16"));
  type(range, QStringLiteral("50"));
  EXPECT_DOUBLE_EQ(host.states.back()->ceHueRange, 90.0);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("colorEditor"))->hasReset());
  clock->advanceBy(1000);
  const QPoint p = pr_test::trackPoint(range, 0.8);
  clickAt(range->trackArea(), p);
  // The clock stands still between the two clicks, so they make a double tap. It restores exactly
  // 30, wherever on the track it lands.
  clickAt(range->trackArea(), p);
  EXPECT_EQ(host.states.back()->ceHueRange, 30.0);
  EXPECT_FALSE(panel->sectionHeader(QStringLiteral("colorEditor"))->hasReset());
}

TEST_F(PrColorWheelsTest, GradingWheelsByTabWithSaturationCappedAndDoubleTapReset) {
  build();
  PrTabRow* tabs = panel->colorGrading()->tabs();
  clickAt(tabs, tabs->tabRect(2).center());  // the midtones wheel alone
  EXPECT_TRUE(host.calls.empty());
  // Wheel 0 belongs to the single-wheel tabs and edits whichever tone the tab selects. Wheels 1 to
  // 3 are the small ones of the first tab.
  PrHueWheel* single = panel->colorGrading()->wheel(0);
  dragWheel(single, {{0, -20}, {0, -30}});
  EXPECT_NEAR(host.states.back()->cgMidtoneHue, 0, 1e-9);
  // Saturation is the distance from the centre over 0.85 of a 90 pixel radius: 30 / 76.5 is about
  // 0.39.
  EXPECT_NEAR(host.states.back()->cgMidtoneSat, 30 / (0.85 * 90), 0.02);
  dragWheel(single, {{-20, 0}, {-140, 0}});
  // Left of the centre is 270 degrees. At 140 pixels the distance over 76.5 would be about 1.83,
  // so the saturation is capped at 1.
  EXPECT_NEAR(host.states.back()->cgMidtoneHue, 270, 1e-9);
  EXPECT_DOUBLE_EQ(host.states.back()->cgMidtoneSat, 1.0);
  // This one luminance slider also edits the tone of the current tab, here the midtones; a typed
  // 40 is stored as 0.4.
  type(slider("cgLuminance"), QStringLiteral("40"));
  EXPECT_DOUBLE_EQ(host.states.back()->cgMidtoneLum, 0.4);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("colorGrading"))->hasReset());
  // Back in the three-wheel view, a double tap on the midtones wheel resets its luminance too.
  clickAt(tabs, tabs->tabRect(0).center());
  PrHueWheel* midtones = panel->colorGrading()->wheel(2);
  clock->advanceBy(1000);
  clickAt(midtones, midtones->rect().center());
  QTest::mouseDClick(pr_test::windowOf(midtones), Qt::LeftButton, {}, pr_test::inWindow(midtones, midtones->rect().center()));
  EXPECT_DOUBLE_EQ(host.states.back()->cgMidtoneLum, 0.0);
  EXPECT_DOUBLE_EQ(host.states.back()->cgMidtoneSat, 0.0);
  EXPECT_FALSE(panel->sectionHeader(QStringLiteral("colorGrading"))->hasReset());
  EXPECT_EQ(prGradingReadout(1, 210, 0.35), QStringLiteral("阴影  H: 210°  S: 35%"));
}

// Vertical distance from the bottom of one widget to the top of the next, in the panel's coordinates.
int gapBetween(const QWidget* upper, const QWidget* lower) {
  // Both widgets must be in the same window for mapTo to work. The result is negative if they
  // overlap.
  const QWidget* root = upper->window();
  return lower->mapTo(root, QPoint(0, 0)).y() - upper->mapTo(root, QPoint(0, upper->height())).y();
}

TEST_F(PrColorWheelsTest, GradingViewsKeepTheirGapsAndTheSmallWheelsAreSquare) {
  build();
  PrColorGradingSection* grading = panel->colorGrading();
  for (int wheel = 1; wheel <= 3; ++wheel) {
    EXPECT_EQ(grading->wheel(wheel)->height(), grading->wheel(wheel)->width()) << wheel;
    // A collapsed wheel of zero size would pass the square check, so a minimum width is required
    // too.
    EXPECT_GT(grading->wheel(wheel)->width(), 80) << wheel;
  }
  EXPECT_EQ(gapBetween(grading->tabs(), grading->wheel(1)), 12);
  EXPECT_EQ(gapBetween(slider("colorGradingBlend"), slider("colorGradingBalance")), 16);
  PrTabRow* tabs = grading->tabs();
  clickAt(tabs, tabs->tabRect(1).center());
  // Switching the view can queue layout work that queues more in turn. Several rounds let the
  // positions settle before the gaps are measured.
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(gapBetween(tabs, grading->wheel(0)), 12);
  auto* readout = grading->findChild<QLabel*>(QStringLiteral("gradingReadout"));
  ASSERT_NE(readout, nullptr);
  EXPECT_EQ(gapBetween(grading->wheel(0), readout), 8);
  EXPECT_EQ(gapBetween(readout, slider("cgLuminance")), 16);
  EXPECT_EQ(gapBetween(slider("cgLuminance"), slider("colorGradingBlend")), 16);
}

TEST_F(PrColorWheelsTest, WhileDisabledWheelsAndSlidersAreInertButTabsSwitch) {
  build(PrAdjustState::initial(), true);
  PrHueWheel* wheel = panel->colorEditor()->wheel();
  dragWheel(wheel, {{0, -40}, {40, 0}});
  PrTabRow* tabs = panel->colorGrading()->tabs();
  clickAt(tabs, tabs->tabRect(4).center());
  // Tabs change the view and not the photo, so they keep working while disabled. The drag on the
  // wheel of the newly opened tab must still do nothing.
  EXPECT_EQ(panel->colorGrading()->wheelTab(), 4);
  dragWheel(panel->colorGrading()->wheel(0), {{0, -20}, {30, 0}});
  EXPECT_FALSE(slider("colorGradingBlend")->config().enabled());
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
