// The colour panel driven through its window: the change protocol, resets, disabled controls, the
// exposure and radius read-outs and the HSL tabs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include "page/component/common/toggle_switch.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_histogram_strip.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;
using pr_test::trackPoint;

PrAdjustStatePtr stateWith(const PrAdjustChanges& changes) { return PrAdjustState::initial()->copyWith(changes); }

// Drives the colour panel with a page that stores and returns each reported state. Unlike the
// portrait panel, this one keeps a drag to itself: shownState follows the pointer, while
// host.calls stays empty until the release.
class PrColorAdjustViewTest : public testing::Test {
 protected:
  void build(PrAdjustStatePtr state = PrAdjustState::initial(), bool disabled = false) {
    PrPanelCallbacks callbacks = host.callbacks();
    // The page stores what it is told and hands it back, as a rebuild would.
    callbacks.onStateChanged = [this](PrAdjustStatePtr s) {
      host.calls.emplace_back("state");
      host.states.push_back(s);
      // Handing back the reported state makes it the panel's current page state, so later steps
      // start from it. It has already been recorded, which is why it can be moved here.
      if (echo) panel->setAdjustState(std::move(s));
    };
    panel = std::make_unique<PrColorAdjustView>(std::move(state), disabled, callbacks, bus, clock);
    panel->resize(320, 3600);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // The first event a new window receives enters it; the clicks after it are the user's.
    QTest::mouseMove(panel->windowHandle(), QPoint(1, 1));
  }
  // Clicks toggle, so this works once per panel, on sections that start closed. Rows in these
  // sections cannot be clicked before it has run.
  void openAll() {
    for (const char* key : {"hsl", "detail", "grain", "lens", "calibration"}) {
      PrSectionHeader* header = panel->sectionHeader(QString::fromUtf8(key));
      clickAt(header, QPoint(60, 25));
    }
    QCoreApplication::processEvents();
  }
  CustomSlider* slider(const char* key) const { return panel->findChild<CustomSlider*>(QString::fromUtf8(key)); }
  void tap(CustomSlider* s, double value) {
    clock->advanceBy(1000);
    clickAt(s->trackArea(), trackPoint(s, value));
  }
  void type(CustomSlider* s, const QString& text) {
    // Separates this click from an earlier one on the same slider, so that opening the editor is
    // not taken for the second half of a double tap.
    clock->advanceBy(1000);
    clickAt(s->readout(), QPoint(4, 4));
    QLineEdit* field = s->valueField();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  EventBus bus;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  pr_test::RecordingHost host;
  bool echo = true;
  // Declared after the bus and the host, so it is destroyed before them. The panel listens on the
  // bus and has to be able to unsubscribe while the bus still exists.
  std::unique_ptr<PrColorAdjustView> panel;
};

TEST_F(PrColorAdjustViewTest, ADragSendsOneStateAndOneCommitAtTheRelease) {
  build();
  CustomSlider* exposure = slider("exposure");
  // The final false leaves the mouse button down, so the checks that follow see the panel in the
  // middle of the drag. The release is sent by hand further on.
  pr_test::dragSlider(exposure, 0, 1.5, false);
  EXPECT_TRUE(host.calls.empty());
  // Exposure runs from -5 to 5, so one pixel of the track covers a noticeable step; the tolerance
  // of 0.06 allows for that.
  EXPECT_NEAR(panel->shownState()->exposure, 1.5, 0.06);
  pr_test::releaseAt(exposure->trackArea(), trackPoint(exposure, 1.5));
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_NEAR(host.states[0]->exposure, 1.5, 0.06);
}

TEST_F(PrColorAdjustViewTest, ClickDoubleClickAndTypedValueSendAtOnce) {
  build();
  CustomSlider* contrast = slider("contrast");
  tap(contrast, 0.5);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_NEAR(host.states.back()->contrast, 0.5, 0.02);
  host.clear();
  // A second tap within the double-tap time resets to the default.
  clickAt(contrast->trackArea(), trackPoint(contrast, 0.9));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  // The place of the second tap does not matter: it lands at 0.9, yet the field goes to its
  // default of 0.
  EXPECT_DOUBLE_EQ(host.states.back()->contrast, 0.0);
  host.clear();
  type(contrast, QStringLiteral("50"));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_DOUBLE_EQ(host.states.back()->contrast, 0.5);
}

TEST_F(PrColorAdjustViewTest, ANewPageStateDuringADragDropsThePendingOne) {
  build();
  CustomSlider* exposure = slider("exposure");
  pr_test::dragSlider(exposure, 0, 2, false);
  ASSERT_GT(panel->shownState()->exposure, 1.5);
  PrAdjustChanges changes;
  changes.exposure = -1.0;
  const PrAdjustStatePtr fromPage = stateWith(changes);
  panel->setAdjustState(fromPage);
  // Compares pointers, not values: the panel must show the very object the page gave it, with
  // nothing of the drag merged in.
  EXPECT_EQ(panel->shownState(), fromPage);
  EXPECT_DOUBLE_EQ(exposure->config().value, -1.0);
  pr_test::releaseAt(exposure->trackArea(), trackPoint(exposure, 2));
  // The new page state removed the pending one, so the release has no state to send. The commit
  // still comes, because the drag itself has ended.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"commit"}));
  // The same object again keeps a pending state.
  pr_test::dragSlider(exposure, -1, 1, false);
  // The panel tells a new page state by its identity. An unrelated rebuild that passes the same
  // pointer must not throw away the user's unfinished drag.
  panel->setAdjustState(fromPage);
  EXPECT_NE(panel->shownState(), fromPage);
  pr_test::releaseAt(exposure->trackArea(), trackPoint(exposure, 1));
}

TEST_F(PrColorAdjustViewTest, ResetIsOfferedOffTheInitialValuesAlreadyDuringTheDrag) {
  PrAdjustChanges tiny;
  // A difference far too small to show in a readout still counts, so the reset is offered without
  // any rounding or threshold at this size.
  tiny.contrast = 0.0001;
  build(stateWith(tiny));
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("tone"))->hasReset());
  PrSectionHeader* whiteBalance = panel->sectionHeader(QStringLiteral("whiteBalance"));
  EXPECT_FALSE(whiteBalance->hasReset());
  CustomSlider* temperature = slider("globalTemperature");
  pr_test::dragSlider(temperature, 0, 0.6, false);
  // The reset follows the pending state, before the page has heard of the change.
  EXPECT_TRUE(whiteBalance->hasReset());
  pr_test::releaseAt(temperature->trackArea(), trackPoint(temperature, 0.6));
  host.clear();
  clickAt(whiteBalance, whiteBalance->resetRect().center());
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_DOUBLE_EQ(host.states.back()->globalTemperature, 0.0);
  // A section reset touches its own fields only, so even the tiny contrast value in the tone
  // section survives.
  EXPECT_DOUBLE_EQ(host.states.back()->contrast, 0.0001);
  EXPECT_FALSE(whiteBalance->hasReset());
}

TEST_F(PrColorAdjustViewTest, WhileDisabledOnlyHeadersAndTabsWork) {
  PrAdjustChanges changes;
  changes.exposure = 1.0;
  build(stateWith(changes), true);
  openAll();
  tap(slider("exposure"), -2);
  PrSectionHeader* tone = panel->sectionHeader(QStringLiteral("tone"));
  ASSERT_TRUE(tone->hasReset());
  clickAt(tone, tone->resetRect().center());
  auto* constrain = panel->findChild<ToggleSwitch*>(QStringLiteral("lensConstrainCrop"));
  clickAt(constrain, constrain->rect().center());
  // The slider tap, the section reset and the switch have all been tried by now. Opening sections
  // was allowed and must not report anything either.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(panel->sectionBody(QStringLiteral("lens"))->isVisible());
  auto* tabs = panel->findChild<PrTabRow*>(QStringLiteral("hslTabs"));
  clickAt(tabs, tabs->tabRect(2).center());
  EXPECT_EQ(panel->hslTab(), 2);
  clickAt(tone, QPoint(60, 25));
  EXPECT_FALSE(panel->sectionBody(QStringLiteral("tone"))->isVisible());
}

TEST_F(PrColorAdjustViewTest, ExposureAndRadiusReadOutsAndTypedValues) {
  PrAdjustChanges changes;
  changes.exposure = 7.0;
  build(stateWith(changes));
  openAll();
  CustomSlider* exposure = slider("exposure");
  // The slider holds 7.0 at its limit of 5.0 for display, but the state keeps 7.0. Merely showing
  // a value outside the range must not rewrite it.
  EXPECT_DOUBLE_EQ(exposure->config().value, 5.0);
  EXPECT_DOUBLE_EQ(panel->shownState()->exposure, 7.0);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("tone"))->hasReset());
  struct Case {
    const char* typed;
    std::optional<double> exposure;
  };
  // Numbers are taken as exposure values, not hundredths, and held to -5 to 5: 9 gives 5.0 and -12
  // gives -5.0. The order matters, since the rows after -12 change nothing and the readout checked
  // below still shows -5.00.
  const Case cases[] = {{"2.5", 2.5}, {"9", 5.0}, {"-12", -5.0}, {"abc", {}}, {"", {}}};
  for (const Case& c : cases) {
    host.clear();
    type(exposure, QString::fromUtf8(c.typed));
    if (c.exposure) {
      ASSERT_EQ(host.states.size(), 1u) << c.typed;
      EXPECT_DOUBLE_EQ(host.states[0]->exposure, *c.exposure) << c.typed;
    } else {
      EXPECT_TRUE(host.states.empty()) << c.typed;
    }
  }
  EXPECT_EQ(exposure->displayText(), QStringLiteral("-5.00"));
  CustomSlider* radius = slider("sharpenRadius");
  EXPECT_EQ(radius->displayText(), QStringLiteral("1.0"));
}

TEST_F(PrColorAdjustViewTest, DependentDetailRowsComeAliveDuringTheDrag) {
  build();
  openAll();
  CustomSlider* radius = slider("sharpenRadius");
  // Radius depends on the sharpening amount, which starts at 0, so the tap that follows has to be
  // ignored.
  EXPECT_FALSE(radius->config().enabled());
  tap(radius, 2);
  EXPECT_TRUE(host.calls.empty());
  pr_test::dragSlider(slider("sharpenAmount"), 0, 0.5, false);
  EXPECT_TRUE(radius->config().enabled());
  EXPECT_TRUE(slider("sharpenDetail")->config().enabled());
  // Sharpening wakes its own dependent rows only; the noise reduction row stays disabled.
  EXPECT_FALSE(slider("nrDetail")->config().enabled());
  pr_test::releaseAt(slider("sharpenAmount")->trackArea(), trackPoint(slider("sharpenAmount"), 0.5));
}

TEST_F(PrColorAdjustViewTest, ConstrainCropSwitchSendsAtOnceAndOffersTheLensReset) {
  build();
  openAll();
  EXPECT_FALSE(panel->sectionHeader(QStringLiteral("lens"))->hasReset());
  auto* constrain = panel->findChild<ToggleSwitch*>(QStringLiteral("lensConstrainCrop"));
  // The switch starts on, so the click turns it off, and being off is what counts as changed for
  // the lens reset.
  EXPECT_TRUE(constrain->isChecked());
  clickAt(constrain, constrain->rect().center());
  ASSERT_EQ(host.calls, (std::vector<std::string>{"state", "commit"}));
  EXPECT_FALSE(host.states[0]->lensConstrainCrop);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("lens"))->hasReset());
}

TEST_F(PrColorAdjustViewTest, HslTabsChangeNoFieldAndShowTheOtherTabsValues) {
  PrAdjustChanges changes;
  changes.hslRedHue = 0.3;
  changes.hslRedSat = -0.6;
  build(stateWith(changes));
  openAll();
  // The same slider serves all the HSL tabs and is not rebuilt by a switch, so this pointer stays
  // valid while the field behind it changes from hue to saturation.
  CustomSlider* red = slider("hsl0");
  EXPECT_DOUBLE_EQ(red->config().value, 0.3);
  auto* tabs = panel->findChild<PrTabRow*>(QStringLiteral("hslTabs"));
  clickAt(tabs, tabs->tabRect(1).center());
  EXPECT_TRUE(host.calls.empty());
  EXPECT_DOUBLE_EQ(red->config().value, -0.6);
  tap(red, 0.5);
  ASSERT_EQ(host.states.size(), 1u);
  EXPECT_NEAR(host.states[0]->hslRedSat, 0.5, 0.02);
  // The tap edited the field of the shown tab; the hue behind the other tab keeps its 0.3.
  EXPECT_DOUBLE_EQ(host.states[0]->hslRedHue, 0.3);
  // A double click on an HSL slider sets 0.
  clickAt(red->trackArea(), trackPoint(red, 0.9));
  EXPECT_DOUBLE_EQ(host.states.back()->hslRedSat, 0.0);
}

TEST_F(PrColorAdjustViewTest, HistogramStripFollowsTheEventsAndStopsWithThePanel) {
  build();
  EXPECT_FALSE(panel->histogramStrip()->isVisible());
  auto data = std::make_shared<const PrHistogramData>();
  bus.emit(QStringLiteral("pr_histogram_update"), QVariant::fromValue(PrHistogramPtr(data)));
  EXPECT_TRUE(panel->histogramStrip()->isVisible());
  EXPECT_EQ(panel->histogramStrip()->data(), data);
  // An event without data means there is no histogram, so the strip hides again instead of keeping
  // the last one.
  bus.emit(QStringLiteral("pr_histogram_update"));
  EXPECT_FALSE(panel->histogramStrip()->isVisible());
  panel.reset();
  // A listener left behind would be called for a panel that no longer exists.
  EXPECT_EQ(bus.listenerCount(QStringLiteral("pr_histogram_update")), 0);
}

}  // namespace
