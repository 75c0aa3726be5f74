// The detail page's keyboard through the application event filter: compare while the backslash is held,
// Space to switch the defect highlight or to pan, the bracket keys for the brush size, the undo and redo
// chords, and a focused text field keeping every one of those keys for itself.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "optimal_group_photo/page/keys/ogp_detail_key_filter.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/ai_image_form_style.h"
#include "support/answer_gate.h"

namespace {

// The preview pane: counts the keys that were let through to it.
class KeySink final : public QWidget {
 public:
  KeySink() { setFocusPolicy(Qt::StrongFocus); }
  // send() compares this count before and after an event to tell whether a key was let through.
  int pressesSeen = 0;

 protected:
  // Ignoring the event after counting it lets Qt pass it on to the parent widgets, as with a key
  // nobody handles.
  void keyPressEvent(QKeyEvent* event) override {
    ++pressesSeen;
    event->ignore();
  }
};

// Takes the page's part towards the filter: it answers with a context that the tests set by hand
// and counts what the filter asks for.
class RecordingKeyTarget final : public OgpDetailKeyTarget {
 public:
  // The filter gets this through keyContext(), so a test can change what is allowed without
  // telling the filter. A change of tool is also announced through inputsChanged(), as setTool()
  // does.
  OgpDetailKeyContext context;
  int undos = 0;
  int redos = 0;
  int smaller = 0;
  int larger = 0;
  int flagChanges = 0;
  std::vector<bool> highlightRequests;
  AnswerGate highlightGate;
  bool highlightFails = false;

  OgpDetailKeyContext keyContext() const override { return context; }
  void undo() override { ++undos; }
  void redo() override { ++redos; }
  void brushSizeDecrease() override { ++smaller; }
  void brushSizeIncrease() override { ++larger; }
  void keyFlagsChanged() override { ++flagChanges; }
  // The request is noted before the gate and the state changes after it, so a switch held at the
  // gate is visible as asked for but not done. A failing one throws before the state changes and
  // leaves the highlight as it was.
  QCoro::Task<bool> setIssueMarkHighlight(bool on) override {
    highlightRequests.push_back(on);
    co_await highlightGate.pass();
    if (highlightFails) throw std::runtime_error("eye check failed");
    context.issueMarkHighlight = on;
    co_return on;
  }
};

class DetailKeysTest : public ::testing::Test {
 protected:
  // Builds the places a key can come from: the pane with two text fields inside it, a button on
  // the page but outside the pane, and a button beside the page in the same window.
  void SetUp() override {
    window = ogp_test::shownWindow({800, 600});
    auto* layout = new QVBoxLayout(window.get());
    page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pane = new KeySink;
    auto* paneLayout = new QVBoxLayout(pane);
    prompt = new QLineEdit;
    paneLayout->addWidget(prompt);
    repaintPrompt = new AiImagePromptBox;
    paneLayout->addWidget(repaintPrompt);
    outside = new QPushButton(QStringLiteral("添加"));
    outside->setFocusPolicy(Qt::StrongFocus);
    pageLayout->addWidget(pane);
    pageLayout->addWidget(outside);
    layout->addWidget(page);
    // Stands for a dialog or flyout opened over the page in the same window.
    overPage = new QPushButton(QStringLiteral("再想想"));
    overPage->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(overPage);
    window->activateWindow();
    // The application has a focus widget only while one of its windows is active, and send()
    // addresses that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    filter = std::make_unique<OgpDetailKeyFilter>(*page, *pane, target);
    // Gives the filter its first photo, file and tool. Later calls are compared with these, so
    // repeating them counts as no change.
    filter->inputsChanged(1, QStringLiteral("/p/fused_1.jpg"), target.context.tool);
    focus(pane);
  }
  void TearDown() override {
    // The keys sent here carry their modifiers, which the application then takes as held: let them go as the
    // keyboard does, so that a later test's click is not read as a Ctrl-click.
    QTest::keyRelease(window->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    // The filter was built on the page and the pane, which are deleted with the window, so it has
    // to go first.
    filter.reset();
    window.reset();
  }

  // Checks that the focus has really moved, because the keys that follow go to whichever widget
  // has it.
  void focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    ogp_test::settle();
    ASSERT_EQ(QApplication::focusWidget(), widget);
  }
  // Sends a key as the keyboard would: to the focused widget, through the application's filters. True when
  // the key was taken before it reached the preview pane.
  bool send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
            bool repeat = false) {
    // The answer says something for a focus in the pane. With the focus on a button outside, the
    // key would not come to the pane anyway and the result is true in any case, so those tests
    // look at the effects instead.
    const int seenBefore = pane->pressesSeen;
    QKeyEvent event(type, key, modifiers, text, repeat);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    return pane->pressesSeen == seenBefore;
  }
  bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}, bool repeat = false) {
    return send(QEvent::KeyPress, key, modifiers, text, repeat);
  }
  // Drops the result, as the pane counts presses and a release would read as taken whatever
  // happened.
  void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { send(QEvent::KeyRelease, key, modifiers); }
  // Keeps the two places that know the tool in step. Photo and file stay the same, so the filter
  // sees a change of tool and nothing else.
  void setTool(OgpRetouchTool tool) {
    target.context.tool = tool;
    filter->inputsChanged(1, QStringLiteral("/p/fused_1.jpg"), tool);
  }

  // Declared before the filter and so destroyed after it; the filter refers to it throughout its
  // life.
  RecordingKeyTarget target;
  std::unique_ptr<QWidget> window;
  QWidget* page = nullptr;
  QPushButton* overPage = nullptr;
  KeySink* pane = nullptr;
  QLineEdit* prompt = nullptr;
  AiImagePromptBox* repaintPrompt = nullptr;
  QPushButton* outside = nullptr;
  std::unique_ptr<OgpDetailKeyFilter> filter;
};

TEST_F(DetailKeysTest, CompareKeyHoldsOnlyWhileThereIsSomethingToCompare) {
  // Unedited, unrestorable, no strokes: the key does nothing and is let through.
  EXPECT_FALSE(press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\")));
  EXPECT_FALSE(filter->compareHeld());
  // The setter obeys the same condition as the key: asking for the comparison while there is
  // nothing to compare leaves it off.
  filter->setCompareHeld(true);
  EXPECT_FALSE(filter->compareHeld()) << "the toolbar cannot compare either";

  // Comparing has to work in the select tool as well as in a brush tool.
  for (OgpRetouchTool tool : {OgpRetouchTool::select, OgpRetouchTool::cloneStamp}) {
    SCOPED_TRACE(static_cast<int>(tool));
    setTool(tool);
    target.context.canCompareOriginal = true;
    EXPECT_TRUE(press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\")));
    EXPECT_TRUE(filter->compareHeld());
    // A repeat is let through, unlike the first press, but it does not end the comparison either.
    EXPECT_FALSE(press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\"), true)) << "repeats pass";
    EXPECT_TRUE(filter->compareHeld());
    release(Qt::Key_Backslash);
    EXPECT_FALSE(filter->compareHeld());
    // With a modifier the backslash is not the compare key.
    EXPECT_FALSE(press(Qt::Key_Backslash, Qt::ShiftModifier, QStringLiteral("|")));
    EXPECT_FALSE(filter->compareHeld());
  }
  // The extra key of ISO keyboards compares as well.
  QKeyEvent iso(QEvent::KeyPress, Qt::Key_Less, Qt::NoModifier, kIntlBackslashScanCode, 0, 0, QStringLiteral("<"));
  // The key code is that of the less-than sign, so the scan code is what marks the key. Comparing
  // is still allowed from the loop above, and the flag was off before this press.
  QApplication::sendEvent(pane, &iso);
  EXPECT_TRUE(filter->compareHeld());
}

TEST_F(DetailKeysTest, LosingTheFocusOrChangingPhotoEndsComparing) {
  target.context.canCompareOriginal = true;
  press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\"));
  ASSERT_TRUE(filter->compareHeld());
  // The press has already reported its own change, so the count is taken after it and the loss of
  // focus must add exactly one.
  const int changes = target.flagChanges;
  focus(outside);
  EXPECT_FALSE(filter->compareHeld());
  EXPECT_EQ(target.flagChanges, changes + 1) << "the preview redraws the edited photo";

  // A new display file of the same photo ends it, as does another photo.
  focus(pane);
  press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\"));
  filter->inputsChanged(1, QStringLiteral("/p/fused_1.jpg"), OgpRetouchTool::select);
  EXPECT_TRUE(filter->compareHeld()) << "unchanged inputs keep it";
  // The photo number stays 1 and only the file differs; the call with number 2 further down does
  // the reverse. Either change is enough to end the comparison.
  filter->inputsChanged(1, QStringLiteral("/p/baked_1.jpg"), OgpRetouchTool::select);
  EXPECT_FALSE(filter->compareHeld());
  press(Qt::Key_Backslash, Qt::NoModifier, QStringLiteral("\\"));
  filter->inputsChanged(2, QStringLiteral("/p/baked_1.jpg"), OgpRetouchTool::select);
  EXPECT_FALSE(filter->compareHeld());
}

TEST_F(DetailKeysTest, BracketKeysResizeTheBrushOfTheBrushToolsOnly) {
  struct Case {
    const char* name;
    OgpRetouchTool tool;
    int key;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // which explains the pairs of names and values in the table.
    Qt::KeyboardModifiers modifiers;
    QString text;
    int smaller;
    int larger;
  };
  // Rows with key code 0 can be recognised by their text alone, as with 【. The Shift row is the
  // reverse: its text is a brace, and the bracket's key code has to be enough.
  const Case cases[] = {
      {"[ with the clone stamp", OgpRetouchTool::cloneStamp, Qt::Key_BracketLeft, Qt::NoModifier, "[", 1, 0},
      {"full-width 【 from an input method", OgpRetouchTool::cloneStamp, 0, Qt::NoModifier, "【", 1, 0},
      {"] with the eraser", OgpRetouchTool::eraser, Qt::Key_BracketRight, Qt::NoModifier, "]", 0, 1},
      {"full-width 】 with blur", OgpRetouchTool::blur, 0, Qt::NoModifier, "】", 0, 1},
      {"Shift is allowed", OgpRetouchTool::blur, Qt::Key_BracketLeft, Qt::ShiftModifier, "{", 1, 0},
      {"Cmd+[ is not a brush key", OgpRetouchTool::cloneStamp, Qt::Key_BracketLeft, Qt::ControlModifier, "", 0, 0},
      {"Ctrl+] is not a brush key", OgpRetouchTool::cloneStamp, Qt::Key_BracketRight, Qt::MetaModifier, "", 0, 0},
      {"Alt+] is not a brush key", OgpRetouchTool::eraser, Qt::Key_BracketRight, Qt::AltModifier, "]", 0, 0},
      {"[ left alone with the AI tool", OgpRetouchTool::aiInpaint, Qt::Key_BracketLeft, Qt::NoModifier, "[", 0, 0},
      {"[ left alone with the select tool", OgpRetouchTool::select, Qt::Key_BracketLeft, Qt::NoModifier, "[", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setTool(c.tool);
    target.smaller = 0;
    target.larger = 0;
    const bool taken = press(c.key, c.modifiers, c.text);
    EXPECT_EQ(target.smaller, c.smaller);
    EXPECT_EQ(target.larger, c.larger);
    // The sum is 1 for a row that resizes and 0 for the others, so a key must be taken exactly
    // when it had an effect.
    EXPECT_EQ(taken, c.smaller + c.larger > 0) << "a key that changed nothing is let through";
  }
  // Held down, the key keeps resizing.
  setTool(OgpRetouchTool::cloneStamp);
  target.smaller = 0;
  press(Qt::Key_BracketLeft, Qt::NoModifier, "[");
  // The last argument marks a repeat. It counts here, where the highlight and undo ignore repeats,
  // so one press and one repeat make two steps.
  press(Qt::Key_BracketLeft, Qt::NoModifier, "[", true);
  EXPECT_EQ(target.smaller, 2);
}

TEST_F(DetailKeysTest, SpaceSwitchesTheHighlightOncePerPressInTheSelectTool) {
  // Holds the first switch halfway, so the presses that follow meet a switch still in progress.
  target.highlightGate.close();
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, " ", true)) << "a held Space does not switch again";
  release(Qt::Key_Space);
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " ")) << "taken, but dropped while the switch runs";
  // Three presses have been sent and one request was made: the second was a repeat and the third
  // came while the filter was busy.
  EXPECT_EQ(target.highlightRequests, std::vector<bool>{true});
  EXPECT_TRUE(filter->issueToggleBusy());
  // Opening the gate resumes the waiting switch at once, so the busy flag is already down on the
  // next line.
  target.highlightGate.open();
  EXPECT_FALSE(filter->issueToggleBusy());
  EXPECT_TRUE(target.context.issueMarkHighlight);

  // The next press asks for the opposite state; a failing switch leaves the next press working.
  target.highlightFails = true;
  press(Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_FALSE(filter->issueToggleBusy());
  target.highlightFails = false;
  press(Qt::Key_Space, Qt::NoModifier, " ");
  // The first switch turned the highlight on, so the second press asks for off and fails. The
  // highlight is therefore still on, and the third press asks for off again.
  EXPECT_EQ(target.highlightRequests, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(filter->spacePanHeld()) << "the select tool never pans";

  // With a modifier held, or outside the preview, Space does not switch.
  press(Qt::Key_Space, Qt::ShiftModifier, " ");
  focus(outside);
  press(Qt::Key_Space, Qt::NoModifier, " ");
  // Still the three requests from above: neither the press with Shift nor the one from the outside
  // button added any.
  EXPECT_EQ(target.highlightRequests.size(), 3U);
}

TEST_F(DetailKeysTest, SpaceHeldPansWithAToolUntilReleasedOrThePhotoOrToolChanges) {
  setTool(OgpRetouchTool::cloneStamp);
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_TRUE(filter->spacePanHeld());
  // In the select tool a repeated Space is let through; with a brush tool it is taken, so that it
  // does not reach the focused widget while panning.
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " ", true)) << "repeats are taken too";
  release(Qt::Key_Space);
  EXPECT_FALSE(filter->spacePanHeld());
  EXPECT_TRUE(target.highlightRequests.empty());

  // Window-wide: with the focus on another control, Space pans and does not press the button.
  focus(outside);
  // A button is clicked by a Space pressed and released on it, so a count of zero shows that the
  // filter kept the key from it.
  int clicks = 0;
  QObject::connect(outside, &QPushButton::clicked, [&clicks] { ++clicks; });
  press(Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_TRUE(filter->spacePanHeld());
  release(Qt::Key_Space);
  EXPECT_FALSE(filter->spacePanHeld());
  EXPECT_EQ(clicks, 0);

  press(Qt::Key_Space, Qt::NoModifier, " ");
  filter->inputsChanged(2, QStringLiteral("/p/fused_2.jpg"), OgpRetouchTool::cloneStamp);
  EXPECT_FALSE(filter->spacePanHeld()) << "a new photo ends the pan";
  press(Qt::Key_Space, Qt::NoModifier, " ");
  // The same photo, file and tool again: the pan has to survive this, so that the next call proves
  // the change of tool alone ends it.
  filter->inputsChanged(2, QStringLiteral("/p/fused_2.jpg"), OgpRetouchTool::cloneStamp);
  EXPECT_TRUE(filter->spacePanHeld());
  filter->inputsChanged(2, QStringLiteral("/p/fused_2.jpg"), OgpRetouchTool::eraser);
  EXPECT_FALSE(filter->spacePanHeld()) << "a change of tool ends the pan";
}

TEST_F(DetailKeysTest, UndoAndRedoChordsActWindowWideOnKeyDown) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool repeat;
    int undos;
    int redos;
  };
  const Case cases[] = {
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, false, 1, 0},
      {"Cmd+Z as Meta", Qt::Key_Z, Qt::MetaModifier, false, 1, 0},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 1},
      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, false, 0, 1},
      {"Ctrl+Alt+Z", Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, false, 0, 0},
      {"plain Z", Qt::Key_Z, Qt::NoModifier, false, 0, 0},
      {"a repeat of Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, true, 0, 0},
  };
  // The same table runs with the focus in the pane and on the button outside it, since the chords
  // belong to the whole page.
  for (QWidget* focused : std::vector<QWidget*>{pane, outside}) {
    focus(focused);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      target.undos = 0;
      target.redos = 0;
      // No text and no release are sent: key code and modifiers on the way down have to be enough.
      // The counters are reset for each row, so 1 means this very press.
      press(c.key, c.modifiers, {}, c.repeat);
      EXPECT_EQ(target.undos, c.undos);
      EXPECT_EQ(target.redos, c.redos);
    }
  }
}

TEST_F(DetailKeysTest, DisabledKeysAreLetThroughUntouched) {
  // Apart from the disabling flag everything is set so that the keys would work: a brush tool for
  // Space and the bracket, and something to compare for the backslash.
  target.context = {.keysDisabled = true, .tool = OgpRetouchTool::cloneStamp, .canCompareOriginal = true};
  EXPECT_FALSE(press(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_FALSE(press(Qt::Key_BracketLeft, Qt::NoModifier, "["));
  EXPECT_FALSE(press(Qt::Key_Backslash, Qt::NoModifier, "\\"));
  // The counters only go up, so a sum of zero means that each of them is zero.
  EXPECT_EQ(target.undos + target.smaller + target.flagChanges, 0);
  EXPECT_FALSE(filter->spacePanHeld());
  EXPECT_FALSE(filter->compareHeld());
}

TEST_F(DetailKeysTest, AFocusedPromptFieldKeepsSpaceBracketsAndUndo) {
  target.context.canCompareOriginal = true;
  // Space means the highlight in the select tool and panning in the clone stamp, and the brackets
  // work with brush tools, so the field has to win against each of these meanings.
  for (OgpRetouchTool tool : {OgpRetouchTool::aiInpaint, OgpRetouchTool::cloneStamp, OgpRetouchTool::select}) {
    SCOPED_TRACE(static_cast<int>(tool));
    setTool(tool);
    prompt->clear();
    focus(prompt);
    QTest::keyClicks(prompt, QStringLiteral("ab"));
    QTest::keyClick(prompt, Qt::Key_Space, Qt::NoModifier);
    QTest::keyClick(prompt, Qt::Key_BracketLeft, Qt::NoModifier);
    QTest::keyClick(prompt, Qt::Key_Backslash, Qt::NoModifier);
    // Space, bracket and backslash have all arrived as text, in the order they were typed.
    EXPECT_EQ(prompt->text(), QStringLiteral("ab [\\"));
    QTest::keyClick(prompt, Qt::Key_Z, Qt::ControlModifier);
    // How much one undo takes back is up to the field, so the check asks for a changed text and
    // not for a particular one.
    EXPECT_NE(prompt->text(), QStringLiteral("ab [\\")) << "the field undid its own typing";
    EXPECT_EQ(target.undos + target.smaller + target.larger, 0);
    EXPECT_TRUE(target.highlightRequests.empty());
    EXPECT_FALSE(filter->spacePanHeld());
    EXPECT_FALSE(filter->compareHeld());
  }
  // The AI repaint panel's own multi-line prompt box.
  setTool(OgpRetouchTool::aiInpaint);
  focus(repaintPrompt);
  QTest::keyClicks(repaintPrompt, QStringLiteral("sky"));
  QTest::keyClick(repaintPrompt, Qt::Key_Space, Qt::NoModifier);
  EXPECT_EQ(repaintPrompt->toPlainText(), QStringLiteral("sky "));
  QTest::keyClick(repaintPrompt, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(repaintPrompt->toPlainText(), QStringLiteral("sky "));
  EXPECT_EQ(target.undos, 0);
  EXPECT_FALSE(filter->spacePanHeld());

  // A read-only field is no text input: the window's keys work again.
  focus(prompt);
  // Here the same field with the same focus gives up the chord, so it is being editable that
  // decides and not the kind of widget. The count was zero until now, so 1 is this press.
  prompt->setReadOnly(true);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(target.undos, 1);
}

TEST_F(DetailKeysTest, KeysTypedIntoADialogOverThePageAreNotThePages) {
  setTool(OgpRetouchTool::cloneStamp);
  // This button shares the window with the page but is not inside it, so being in the same window
  // is not enough for the page's keys to work.
  focus(overPage);
  int clicks = 0;
  QObject::connect(overPage, &QPushButton::clicked, [&clicks] { ++clicks; });
  press(Qt::Key_Z, Qt::ControlModifier);
  press(Qt::Key_BracketLeft, Qt::NoModifier, "[");
  press(Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_FALSE(filter->spacePanHeld());
  release(Qt::Key_Space);
  // Press and release of Space both reached the button, which takes the two together for a click;
  // a filter that kept either would leave the count at zero.
  EXPECT_EQ(clicks, 1) << "the dialog's button keeps its Space";
  EXPECT_EQ(target.undos + target.smaller, 0);
}

TEST_F(DetailKeysTest, TheFilterStopsWatchingWhenDestroyed) {
  // The first press proves that the chord works in this setup, so the unchanged count after the
  // filter is gone means something.
  press(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(target.undos, 1);
  filter.reset();
  // The pane still has the focus and receives the key; with the filter destroyed nothing may reach
  // the target any more.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(target.undos, 1);
}

}  // namespace
