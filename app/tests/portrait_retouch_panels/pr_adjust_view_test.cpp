// The portrait panel driven through its window: every move of a drag goes to the page, pairs follow their
// link, link buttons change without a commit, resets, face tabs and the disabled panel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

#include "page/component/common/left_right_slider.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;
using pr_test::trackPoint;

// The names of the fields in which two states differ.
std::vector<std::string> changedFields(const PrAdjustState& before, const PrAdjustState& after) {
  std::vector<std::string> names;
  for (const PrFieldInfo& field : prAdjustFields()) {
    // The names come out in the order of the field table, and dragAway compares them as a vector.
    // A linked pair therefore matches only if the table lists its left field before its right one.
    if (!prFieldsEqual(before, after, field)) names.emplace_back(field.name);
  }
  return names;
}

// A slider of the panel and the fields a move of it must change: a single row its own, the left side of a
// linked pair both sides.
struct EditingSlider {
  CustomSlider* slider;
  // Kept in table order, because the comparison with changedFields is sensitive to order. The
  // first entry is also the field whose value dragAway checks.
  std::vector<std::string> fields;
};

class PrAdjustViewTest : public testing::Test {
 protected:
  // Tests that click rows without scrolling rely on the tall default height; the one about
  // scrolling passes 520 to get a panel shorter than its rows. The ASSERTs here return from build
  // alone, not from the test that called it.
  void build(PrAdjustStatePtr state = PrAdjustState::initial(), bool disabled = false, int height = 3000) {
    PrPanelCallbacks callbacks = host.callbacks();
    // The lambda looks up panel when it is called, so it can be set up before the panel exists.
    // The state is recorded before it is moved into setAdjustState, and the panel receives it
    // while still inside its own callback.
    callbacks.onStateChanged = [this](PrAdjustStatePtr s) {
      host.calls.emplace_back("state");
      host.states.push_back(s);
      panel->setAdjustState(std::move(s));
    };
    // Must be saved before the state is moved into the panel. shownState falls back on it until
    // the first change is reported.
    built = state;
    panel = std::make_unique<PrAdjustView>(std::move(state), disabled, callbacks, clock);
    panel->resize(320, height);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Key events sent to the window reach the focused editor only while the window is active, so
    // being exposed is not enough for the typing tests.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTest::mouseMove(panel->windowHandle(), QPoint(1, 1));
  }
  // A header click toggles its section, so calling this on an open section closes it. The point
  // lies on the title, away from the reset button.
  void open(const char* key) { clickAt(panel->sectionHeader(QString::fromLatin1(key)), QPoint(60, 25)); }
  void selectTab(PrFaceTab tab) {
    PrTabRow* tabs = panel->faceTabs();
    // The enum value doubles as the tab's index in the row, so the order of PrFaceTab has to match
    // the order of the tabs.
    clickAt(tabs, tabs->tabRect(static_cast<int>(tab)).center());
  }
  CustomSlider* slider(const char* key) const { return panel->findChild<CustomSlider*>(QString::fromLatin1(key)); }
  // Returns null when no such row exists at the moment. Face rows are rebuilt by a tab switch, so
  // look a pair up again after selectTab instead of keeping its pointer.
  LeftRightSlider* pair(const char* key) const { return panel->findChild<LeftRightSlider*>(QString::fromLatin1(key)); }
  void tap(CustomSlider* s, double v) {
    // Moves the clock past the double-tap time. Without this, a tap soon after another one on the
    // same slider would count as a double tap and reset the field.
    clock->advanceBy(1000);
    clickAt(s->trackArea(), trackPoint(s, v));
  }
  void clickLink(LeftRightSlider* p) {
    QAbstractButton* link = p->linkButton();
    clickAt(link, link->rect().center());
  }
  // The sliders of the shown face tab and of every section after it, in the panel's order.
  std::vector<EditingSlider> slidersFromFaceOn() const {
    std::vector<EditingSlider> found;
    for (const char* key : {"face", "hair", "detail", "body"}) {
      QWidget* body = panel->sectionBody(QString::fromLatin1(key));
      for (CustomSlider* s : body->findChildren<CustomSlider*>()) {
        const std::string name = s->objectName().toStdString();
        // Takes sliders named after a table field as single rows. Pairs are added by the next loop
        // through their left slider, with both sides as the expected change.
        if (std::ranges::find(prAdjustFields(), name, [](const PrFieldInfo& f) { return std::string(f.name); }) !=
            prAdjustFields().end())
          found.push_back({s, {name}});
      }
      for (LeftRightSlider* p : body->findChildren<LeftRightSlider*>()) {
        const std::string name = p->objectName().toStdString();
        // Expecting both sides to change holds only while the pair is linked, so callers must not
        // unlink a pair before using this list.
        found.push_back({p->leftSlider(), {name + "Left", name + "Right"}});
      }
    }
    return found;
  }
  PrAdjustStatePtr shownState() const { return host.states.empty() ? built : host.states.back(); }
  // Drags the slider, pressed on its thumb where the pointer finds it, to a value away from its own.
  void dragAway(const EditingSlider& editing) {
    CustomSlider* s = editing.slider;
    const double from = s->config().value;
    // Keeps the target at least 0.25 away from the start, so the field surely changes. A slider at
    // 0.1 goes to 0.7, and on a later visit from 0.7 to 0.2.
    const double to = from > 0.45 ? 0.2 : 0.7;
    QWidget* track = s->trackArea();
    // Asks the panel which widget lies under the thumb. A leftover or misplaced row covering the
    // track after a rebuild would fail here, before the drag could edit a wrong field.
    ASSERT_EQ(panel->childAt(track->mapTo(panel.get(), trackPoint(s, from))), track) << editing.fields[0];
    const PrAdjustStatePtr before = shownState();
    clock->advanceBy(1000);
    pr_test::dragSlider(s, from, to);
    const PrAdjustStatePtr after = shownState();
    EXPECT_EQ(changedFields(*before, *after), editing.fields) << "dragged " << s->config().label.toStdString();
    const PrFieldInfo& first = *std::ranges::find(prAdjustFields(), editing.fields[0],
                                                  [](const PrFieldInfo& f) { return std::string(f.name); });
    // The pointer is placed on whole pixels, so the value is compared with a tolerance. For a pair
    // this checks the left side; the right side is only known to have changed.
    EXPECT_NEAR((*after).*first.real, to, 0.02) << editing.fields[0];
  }
  // The protocol of this panel: any number of states, then a single commit. For example,
  // expectedCalls(2) gives state, state, commit.
  std::vector<std::string> expectedCalls(std::size_t states) {
    std::vector<std::string> calls(states, "state");
    calls.emplace_back("commit");
    return calls;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  pr_test::RecordingHost host;
  PrAdjustStatePtr built;
  // Declared last so that it is destroyed first, while the host its callbacks write to is still
  // alive.
  std::unique_ptr<PrAdjustView> panel;
};

TEST_F(PrAdjustViewTest, EveryMoveOfADragGoesToThePageAndTheReleaseCommits) {
  build();
  CustomSlider* slimming = slider("faceSlimmingDegree");
  pr_test::dragSlider(slimming, 0, 0.4);
  ASSERT_GE(host.states.size(), 2u);
  // The expected list is sized from the states received, so the test does not depend on how many
  // moves dragSlider makes. It still fails if a commit comes early, twice or not at all.
  EXPECT_EQ(host.calls, expectedCalls(host.states.size()));
  EXPECT_NEAR(host.states.back()->faceSlimmingDegree, 0.4, 0.01);
  EXPECT_LT(host.states.front()->faceSlimmingDegree, host.states.back()->faceSlimmingDegree);
  host.clear();
  tap(slider("flawRemovalDegree"), 0.3);
  EXPECT_EQ(host.calls, expectedCalls(1));
  EXPECT_NEAR(host.states[0]->flawRemovalDegree, 0.3, 0.01);
  // The body field has to follow the face field exactly, since one slider drives both. The same is
  // checked for retouchDegree below.
  EXPECT_DOUBLE_EQ(host.states[0]->flawRemovalBodyDegree, host.states[0]->flawRemovalDegree);
  tap(slider("retouchDegree"), 0.6);
  EXPECT_DOUBLE_EQ(host.states.back()->retouchBodyDegree, host.states.back()->retouchDegree);
}

TEST_F(PrAdjustViewTest, PairsFollowTheirLinkAndLinkButtonsDoNotCommit) {
  build();
  selectTab(PrFaceTab::Eyes);
  EXPECT_TRUE(host.calls.empty());
  LeftRightSlider* eyeSize = pair("eyeSize");
  ASSERT_NE(eyeSize, nullptr);
  tap(eyeSize->leftSlider(), 0.5);
  EXPECT_NEAR(host.states.back()->eyeSizeLeft, 0.5, 0.01);
  EXPECT_DOUBLE_EQ(host.states.back()->eyeSizeRight, host.states.back()->eyeSizeLeft);
  host.clear();
  clickLink(eyeSize);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"state"}));
  EXPECT_FALSE(host.states[0]->eyeSizeLinked);
  tap(eyeSize->leftSlider(), -0.5);
  EXPECT_NEAR(host.states.back()->eyeSizeLeft, -0.5, 0.01);
  // With the link off, the left side moves to -0.5 and the right side keeps the 0.5 it got while
  // linked.
  EXPECT_NEAR(host.states.back()->eyeSizeRight, 0.5, 0.01);
  // Linked again, the values stay; unlinking copies the left to the right.
  host.clear();
  clickLink(eyeSize);
  EXPECT_TRUE(host.states.back()->eyeSizeLinked);
  EXPECT_NEAR(host.states.back()->eyeSizeRight, 0.5, 0.01);
  clickLink(eyeSize);
  EXPECT_FALSE(host.states.back()->eyeSizeLinked);
  EXPECT_DOUBLE_EQ(host.states.back()->eyeSizeRight, host.states.back()->eyeSizeLeft);
  EXPECT_EQ(std::ranges::count(host.calls, std::string("commit")), 0);
}

TEST_F(PrAdjustViewTest, TabsChangeNoFieldAndSameLabelsEditTheirOwnFields) {
  build();
  selectTab(PrFaceTab::Eyebrows);
  tap(pair("browTilt")->leftSlider(), 0.2);
  selectTab(PrFaceTab::Nose);
  selectTab(PrFaceTab::Eyes);
  tap(pair("eyeTilt")->leftSlider(), -0.4);
  const PrAdjustState& s = *host.states.back();
  EXPECT_NEAR(s.browTiltLeft, 0.2, 0.01);
  EXPECT_NEAR(s.eyeTiltLeft, -0.4, 0.01);
  // Two taps give a state and a commit apiece, which makes four. The three tab switches add
  // nothing.
  EXPECT_EQ(host.calls.size(), 4u);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("face"))->hasReset());
  // Only the rows of the shown tab exist, so the eyebrow pair is gone once the eyes tab is open.
  EXPECT_EQ(pair("browTilt"), nullptr);
}

// Every switch rebuilds the face rows, whose count differs from tab to tab, while the rows of the later sections
// stay: each slider shown after any switch, the first move after the switch included, edits its own field alone.
TEST_F(PrAdjustViewTest, EverySliderEditsItsOwnFieldAfterAnySequenceOfTabSwitches) {
  PrAdjustChanges restored;  // a photo edited before, as after a restart
  restored.armSlimming = 0.3;
  restored.teethWhiteningDegree = 0.1;
  build(PrAdjustState::initial()->copyWith(restored));
  for (const char* key : {"hair", "detail", "body"}) open(key);
  // Nose and Eyes come up twice, so their rows are rebuilt from values that earlier drags left
  // behind and not just from the starting state.
  for (PrFaceTab tab : {PrFaceTab::Eyes, PrFaceTab::Nose, PrFaceTab::Eyebrows, PrFaceTab::Mouth, PrFaceTab::FaceShape,
                        PrFaceTab::Nose, PrFaceTab::Eyes}) {
    selectTab(tab);
    ASSERT_EQ(panel->faceTab(), tab);
    const std::vector<EditingSlider> sliders = slidersFromFaceOn();
    ASSERT_GE(sliders.size(), 19u);  // the tab's rows, 3 hair, 2 detail and 11 body rows
    for (const EditingSlider& editing : sliders) dragAway(editing);
    // Stops at the first tab with a failure and names it. Later tabs would start from a state that
    // is already wrong.
    if (HasFailure()) FAIL() << "after switching to tab " << static_cast<int>(tab);
  }
}

TEST_F(PrAdjustViewTest, ResetsCoverFieldsWithoutSlidersAndLinkFlags) {
  PrAdjustChanges changes;
  changes.skinPresetDegree = 0.5;
  changes.hairVolumeLinked = false;
  build(PrAdjustState::initial()->copyWith(changes));
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("skin"))->hasReset());
  PrSectionHeader* hair = panel->sectionHeader(QStringLiteral("hair"));
  ASSERT_TRUE(hair->hasReset());
  EXPECT_FALSE(panel->sectionHeader(QStringLiteral("body"))->hasReset());
  clickAt(hair, hair->resetRect().center());
  ASSERT_EQ(host.calls, expectedCalls(1));
  EXPECT_TRUE(host.states[0]->hairVolumeLinked);
  // The hair reset must leave the skin section alone, so its changed value survives.
  EXPECT_DOUBLE_EQ(host.states[0]->skinPresetDegree, 0.5);
  EXPECT_FALSE(hair->hasReset());
}

TEST_F(PrAdjustViewTest, TypedValuesAndDoubleClicks) {
  PrAdjustChanges changes;
  changes.skinTemperature = 0.4;
  build(PrAdjustState::initial()->copyWith(changes));
  open("body");
  struct Case {
    const char* key;
    const char* typed;
    double PrAdjustState::*field;
    double expected;
  };
  // Typed numbers are hundredths of the field: 35 becomes 0.35 and -20 becomes -0.2. 150 would be
  // 1.5 and is held at the upper limit of 1.0.
  const Case cases[] = {{"neckSlimming", "35", &PrAdjustState::neckSlimming, 0.35},
                        {"neckSlimming", "150", &PrAdjustState::neckSlimming, 1.0},
                        {"headShrinkAdjust", "-20", &PrAdjustState::headShrinkAdjust, -0.2}};
  for (const Case& c : cases) {
    clock->advanceBy(1000);
    CustomSlider* s = slider(c.key);
    clickAt(s->readout(), QPoint(4, 4));
    s->valueField()->selectAll();
    QTest::keyClicks(s->valueField(), QString::fromLatin1(c.typed));
    QTest::keyClick(s->valueField(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ((*host.states.back()).*c.field, c.expected) << c.typed;
  }
  host.clear();
  CustomSlider* temperature = slider("skinTemperature");
  tap(temperature, 0.8);
  clickAt(temperature->trackArea(), trackPoint(temperature, 0.8));
  // The clock has not moved since the tap, so the second click makes a double click. It goes to
  // the initial value 0, not to the 0.4 the panel was built with nor to the 0.8 under the pointer.
  EXPECT_DOUBLE_EQ(host.states.back()->skinTemperature, 0.0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"state", "commit", "state", "commit"}));
}

// A user typing one value after another into the skin rows of a panel shorter than its content: each Enter
// applies the value and shows it in the readout, and the panel stays where the user was, the next row's
// readout still under the pointer.
TEST_F(PrAdjustViewTest, EnterInAReadoutAppliesTheValueAndKeepsThePanelWhereItWas) {
  build(PrAdjustState::initial(), false, 520);
  QScrollBar* bar = panel->findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the panel must be shorter than its rows";
  struct Case {
    const char* key;
    const char* typed;
    double PrAdjustState::*field;
  };
  const Case cases[] = {{"retouchDegree", "90", &PrAdjustState::retouchDegree},
                        {"skinWhiteningDegree", "60", &PrAdjustState::skinWhiteningDegree},
                        {"flawRemovalDegree", "45", &PrAdjustState::flawRemovalDegree}};
  // Keys are sent to the window instead of the editor, so they arrive only if the click really
  // gave the editor the focus.
  QWindow* window = panel->windowHandle();
  for (const Case& c : cases) {
    clock->advanceBy(1000);
    CustomSlider* s = slider(c.key);
    QLabel* readout = s->readout();
    const QPoint at = readout->rect().center();
    // Holds for the second and third row only if the Enter before it neither scrolled the panel
    // nor left something lying over the readout.
    ASSERT_EQ(panel->childAt(readout->mapTo(panel.get(), at)), readout) << c.key << " under the pointer";
    const int scrolled = bar->value();
    clickAt(readout, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->valueField()->hasFocus(); })) << c.key << " open for typing";
    for (const char* k = c.typed; *k != 0; ++k) QTest::keyClick(window, *k);
    QTest::keyClick(window, Qt::Key_Return);
    // Lets queued layout and scroll events run first, so a jump that happens after the key press
    // is caught as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled) << "Enter in " << c.key << " scrolled the panel";
    EXPECT_TRUE(readout->isVisible()) << c.key;
    EXPECT_EQ(readout->text().toStdString(), c.typed) << c.key;
    EXPECT_DOUBLE_EQ((*shownState()).*c.field, std::stod(c.typed) / 100) << c.key;
  }
}

TEST_F(PrAdjustViewTest, WhileDisabledOnlyHeadersWork) {
  PrAdjustChanges changes;
  changes.faceSlimmingDegree = 0.3;
  build(PrAdjustState::initial()->copyWith(changes), true);
  tap(slider("faceSlimmingDegree"), 0.8);
  clickLink(pair("cheekbone"));
  tap(pair("cheekbone")->leftSlider(), 0.5);
  selectTab(PrFaceTab::Mouth);
  PrSectionHeader* face = panel->sectionHeader(QStringLiteral("face"));
  ASSERT_TRUE(face->hasReset());
  clickAt(face, face->resetRect().center());
  // Covers the slider tap, the link click, the pair tap, the tab click and the reset together. The
  // reset is still offered while disabled, but clicking it does nothing.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(panel->faceTab(), PrFaceTab::FaceShape);
  clickAt(face, QPoint(60, 25));
  EXPECT_FALSE(panel->sectionBody(QStringLiteral("face"))->isVisible());
  // Enabled again, the same controls work.
  panel->setEditingDisabled(false);
  // Opens the face section again, which the header click above had closed; its slider cannot be
  // clicked while hidden.
  clickAt(face, QPoint(60, 25));
  tap(slider("faceSlimmingDegree"), 0.8);
  EXPECT_EQ(host.calls, expectedCalls(1));
}

}  // namespace
