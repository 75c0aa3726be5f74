// The inpaint editor's keys pressed through the window on the focused canvas: the brush brackets with their
// one step and their timed repeat, the typed "【", the edit and photo keys of the table, Enter and Ctrl+Enter
// only when their repair may run; and the brush label.
#include <QTest>
#include <gtest/gtest.h>

#include "ip_canvas_window_fixture.h"

namespace {

// Sends keys through the window to the focused canvas and reads the effect from the state, the key
// handler and the engine. Every test starts with the focus set in SetUp(), since keys go to the
// focused widget. press() and release() are separate so that a bracket can be held while the test
// clock moves; tap() joins them for keys that act once. Repairs are counted by the paths the
// engine was given for its previews.
class IpEditorKeysTest : public ip_test::IpCanvasWindowFixture {
 protected:
  void SetUp() override {
    IpCanvasWindowFixture::SetUp();
    focusCanvas();
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyPress(handle(), key, modifiers); }
  void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyRelease(handle(), key, modifiers); }
  void tap(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    press(key, modifiers);
    release(key, modifiers);
  }
  double ratio() const { return state->brushRatio(); }
};

TEST_F(IpEditorKeysTest, OneBracketPressIsOneStepInsideTheRange) {
  struct Case {
    const char* name;
    double from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double expected;
  };
  const Case cases[] = {{"[", 0.15, Qt::Key_BracketLeft, {}, 0.14},
                        {"]", 0.15, Qt::Key_BracketRight, {}, 0.16},
                        {"ctrl+[", 0.15, Qt::Key_BracketLeft, Qt::ControlModifier, 0.14},
                        {"[ at the floor", 0.005, Qt::Key_BracketLeft, {}, 0.005},
                        {"] at the ceiling", 0.25, Qt::Key_BracketRight, {}, 0.25}};
  for (const Case& entry : cases) {
    state->setBrushRatio(entry.from);
    tap(entry.key, entry.modifiers);
    // A repeat left running after the release would have passed its 400 ms delay by now and added
    // further steps.
    clock()->advanceBy(1000);
    EXPECT_NEAR(ratio(), entry.expected, 1e-12) << entry.name;
    EXPECT_EQ(keys->repeat(), IpEditorKeys::Repeat::None) << entry.name;
  }
  state->setBrushRatio(0.15);
  // This bracket has no key code of its own here, so the event carries it as text, and the handler
  // has to go by the text.
  QTest::sendKeyEvent(QTest::Press, handle(), Qt::Key_unknown, QStringLiteral("【"), {});
  QTest::sendKeyEvent(QTest::Release, handle(), Qt::Key_unknown, QStringLiteral("【"), {});
  EXPECT_NEAR(ratio(), 0.14, 1e-12) << "the Chinese bracket shrinks the brush";
}

TEST_F(IpEditorKeysTest, AHeldBracketRepeatsEverySixtyMillisecondsFromFourHundred) {
  state->setBrushRatio(0.15);
  press(Qt::Key_BracketRight);
  EXPECT_NEAR(ratio(), 0.16, 1e-12) << "one step at once";
  clock()->advanceBy(399);
  EXPECT_NEAR(ratio(), 0.16, 1e-12);
  clock()->advanceBy(1);
  // The delay ends at 400 ms, but the first repeated step comes one interval later, at 460 ms,
  // which takes 0.16 to 0.17.
  clock()->advanceBy(IpEditorKeys::kRepeatIntervalMs);
  EXPECT_NEAR(ratio(), 0.17, 1e-12);
  // Eight more steps of 0.01 lead from 0.17 to 0.25, which is also the ceiling of the range.
  clock()->advanceBy(8 * IpEditorKeys::kRepeatIntervalMs);
  EXPECT_NEAR(ratio(), 0.25, 1e-12) << "0.4 s + 9 × 60 ms from 0.15";

  press(Qt::Key_BracketLeft);  // the other bracket takes over
  EXPECT_EQ(keys->repeat(), IpEditorKeys::Repeat::Decrease);
  EXPECT_NEAR(ratio(), 0.24, 1e-12);
  release(Qt::Key_BracketRight);
  EXPECT_EQ(keys->repeat(), IpEditorKeys::Repeat::Decrease) << "releasing ] leaves the decrease running";
  // The second bracket waits its own full delay from its press, so 460 ms bring exactly one step.
  clock()->advanceBy(400 + IpEditorKeys::kRepeatIntervalMs);
  EXPECT_NEAR(ratio(), 0.23, 1e-12);
  release(Qt::Key_BracketLeft);
  clock()->advanceBy(1000);
  EXPECT_EQ(keys->repeat(), IpEditorKeys::Repeat::None);
  EXPECT_NEAR(ratio(), 0.23, 1e-12);
}

TEST_F(IpEditorKeysTest, TheEditAndPhotoKeysFollowTheTable) {
  importPhotos(numberedPhotos(2));
  draw({{5, 5}});
  draw({{8, 8}});
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::size_t strokes;
    int index;
  };
  // The rows run on one page and build on each other, so their order matters: the undo in the
  // second row is what the redo in the third brings back. The strokes counted are those of the
  // first photo, also after the selection has moved on.
  const Case cases[] = {{"z alone", Qt::Key_Z, {}, 2, 0},
                        {"ctrl+z", Qt::Key_Z, Qt::ControlModifier, 1, 0},
                        {"ctrl+shift+z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 2, 0},
                        {"ctrl+z again", Qt::Key_Z, Qt::ControlModifier, 1, 0},
                        {"ctrl+y", Qt::Key_Y, Qt::ControlModifier, 2, 0},
                        {"up on the first", Qt::Key_Up, {}, 2, 0},
                        {"r alone", Qt::Key_R, {}, 2, 0},
                        {"ctrl+r", Qt::Key_R, Qt::ControlModifier, 0, 0},
                        {"down", Qt::Key_Down, {}, 0, 1},
                        {"down", Qt::Key_Down, {}, 0, 2},
                        {"down on the last", Qt::Key_Down, {}, 0, 2},
                        {"up", Qt::Key_Up, {}, 0, 1}};
  const std::int64_t first = state->images()[0].imageId;
  for (const Case& entry : cases) {
    tap(entry.key, entry.modifiers);
    settle();
    EXPECT_EQ(state->currentIndex(), entry.index) << entry.name;
    // Found by its id in the current list, so the check does not depend on which photo is
    // selected.
    const auto photo = std::ranges::find(state->images(), first, &IpImageEditState::imageId);
    EXPECT_EQ(photo->strokes.size(), entry.strokes) << entry.name;
  }
}

TEST_F(IpEditorKeysTest, EnterRepairsOnlyWhenARepairMayRun) {
  tap(Qt::Key_Return);
  settle();
  EXPECT_TRUE(engine.previewPaths.isEmpty()) << "no mask: nothing to repair";
  draw({{10, 10}});
  tap(Qt::Key_Return);
  settle();
  EXPECT_EQ(engine.previewPaths.size(), 1);
  EXPECT_TRUE(currentPhoto().hasEdits);
  // This is the keypad's key, while the presses above use the main one; both are meant to reach
  // the same action.
  tap(Qt::Key_Enter);
  settle();
  EXPECT_EQ(engine.previewPaths.size(), 1) << "everything is repaired already";

  draw({{20, 10}});
  tap(Qt::Key_Return, Qt::ControlModifier);
  settle();
  // The count in the text is of photos with pending strokes; the new stroke put just one in that
  // state. The second preview below shows that the batch ran after the question.
  EXPECT_EQ(view.confirms, (QStringList{"批量修复|当前有 1 张照片存在待修复的涂抹，确认后将依次修复。"}));
  EXPECT_EQ(engine.previewPaths.size(), 2);
}

TEST(IpBrushLabel, TheRadiusAtFullSizeRounded) {
  EXPECT_EQ(ipBrushLabel(QSizeF(2000, 1500), 0.15), QStringLiteral("笔刷大小 (225px)"));
  // Without a photo the label shows 15 for this ratio, whereas ipBrushRadius() gives 10 for the
  // same arguments.
  EXPECT_EQ(ipBrushLabel(std::nullopt, 0.15), QStringLiteral("笔刷大小 (15px)"));
  // 10 × 0.005 is 0.05, which is raised to the smallest radius of 1 and so does not round to 0.
  EXPECT_EQ(ipBrushLabel(QSizeF(10, 10), 0.005), QStringLiteral("笔刷大小 (1px)"));
}

}  // namespace
