// The detection settings, driven through the project page's window: the settings button opens the dialog
// over the project's settings; the people field keeps four digits; a detector switched off dims its rows,
// takes no clicks there and keeps its value; the people-count check and the saved threshold as a table;
// each help dot's text shows 200 ms after the pointer rests on it and goes when it leaves; unchanged
// settings close at once; a change asks first, a declined question keeps the dialog and saves
// nothing, a confirmed one saves, clears every mark and picks again; Escape discards the edits.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "page/component/common/dialog_route.h"
#include "page/component/common/flat_triple_switch.h"
#include "page/component/common/toggle_switch.h"
#include "smart_pick/page/dialogs/sp_detection_settings_dialog.h"
#include "smart_pick/page/dialogs/sp_help_dot.h"
#include "smart_pick/page/dialogs/sp_settings_form.h"
#include "smart_pick_page/sp_page_fixture.h"

namespace {

using test_support::clickThroughWindow;
using test_support::typeThroughWindow;

// Every test starts with a project of three photos and its page already open. The accessors look
// the widgets up afresh on each call instead of keeping pointers, so they stay right while dialogs
// come and go. form() dereferences dialog() unchecked and may be used only while the settings
// dialog is open.
class SpDetectionSettingsDialogTest : public sp_test::SpPageFixture {
 protected:
  void SetUp() override {
    SpPageFixture::SetUp();
    addShots(3);
    openPage();
  }
  // The dialogs open over the page, the last one on top.
  std::vector<DialogRoute*> openRoutes() const {
    std::vector<DialogRoute*> routes;
    // A finished route can still be a child of the page, so it is skipped; otherwise a dialog that
    // has already closed would count as open.
    for (DialogRoute* route : pageView->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (!route->isFinished()) routes.push_back(route);
    }
    return routes;
  }
  SpProjectDetectionSettingsDialog* dialog() const {
    for (DialogRoute* route : openRoutes()) {
      // The cast passes over routes with other content, so the settings dialog is still found
      // while a question lies on top of it.
      if (auto* shown = qobject_cast<SpProjectDetectionSettingsDialog*>(route->content())) return shown;
    }
    return nullptr;
  }
  SpSmartPickSettingsForm& form() { return *dialog()->form(); }
  // The ASSERT here only leaves this helper, not the calling test, which is why some tests check
  // dialog() again before they use it.
  void openDialog() {
    clickThroughWindow(bar().settingsButton());
    ASSERT_TRUE(turnUntil([&] { return dialog() != nullptr; }));
    settle();
  }
  // The question over the settings dialog, answered with the button of that text.
  void answerQuestion(const QString& answer) {
    // Exactly two routes are awaited, the settings dialog and the question above it; back() is
    // then the question, because it opened last.
    ASSERT_TRUE(turnUntil([&] { return openRoutes().size() == 2; })) << "a question over the dialog";
    DialogRoute* question = openRoutes().back();
    for (QAbstractButton* button : question->findChildren<QAbstractButton*>()) {
      if (button->text() == answer) return clickThroughWindow(button);
    }
    FAIL() << "no button " << answer.toStdString();
  }
  void typeIntoPeople(const QString& text) {
    QLineEdit* field = form().peopleField();
    clickThroughWindow(field);
    // The key events below go to the window, not to the field, so without focus they would land in
    // some other widget.
    ASSERT_TRUE(field->hasFocus());
    // Select all and Backspace empty the field first, so the typed text replaces the old one; an
    // empty text leaves the field cleared.
    QTest::keyClick(field->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->window()->windowHandle(), Qt::Key_Backspace);
    typeThroughWindow(field->window(), text);
  }
  // Asks the project service, not the form or the page's own project, so unsaved edits never show
  // up here.
  SpSmartPickSettings stored() { return await(projects->getProject(projectId))->settings(); }
  static double opacityOf(QWidget* rows) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(rows->graphicsEffect());
    // Rows without an effect count as fully opaque, so a check for 1.0 holds whether the effect
    // was removed or set back to full opacity.
    return effect ? effect->opacity() : 1.0;
  }
};

TEST_F(SpDetectionSettingsDialogTest, TheSettingsButtonOpensTheFormOverTheProjectsSettings) {
  openDialog();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->title(), QStringLiteral("检测设置"));
  // Comparing the JSON of both sides covers the settings in one step: a fresh project must open
  // with the defaults.
  EXPECT_EQ(form().working().toJson(), SpSmartPickSettings{}.toJson());
  EXPECT_EQ(form().peopleField()->text(), QStringLiteral("10"));
  EXPECT_EQ(form().levelSwitch(SpSettingsSection::blur)->selectedIndex(), 1) << "standard";
  EXPECT_EQ(form().levelSwitch(SpSettingsSection::duplicate)->selectedIndex(), 0) << "duplicate";
  EXPECT_LE(dialog()->width(), SpProjectDetectionSettingsDialog::kMaxWidth);
}

TEST_F(SpDetectionSettingsDialogTest, ThePeopleFieldKeepsDigitsOnlyAndAtMostFour) {
  openDialog();
  struct Case {
    QString typed;
    QString kept;
  };
  // The rows share one open dialog, since typeIntoPeople clears the field each time. A letter is
  // dropped without ending the input, so "1a2" becomes "12", and the fifth digit of "12345" is
  // lost. A lone "0" may be typed; it is refused only on confirming with the group exception
  // ticked.
  for (const Case& row : {Case{"ab", ""}, Case{"1a2", "12"}, Case{"12345", "1234"}, Case{"0", "0"}}) {
    SCOPED_TRACE(row.typed.toStdString());
    typeIntoPeople(row.typed);
    EXPECT_EQ(form().peopleField()->text(), row.kept);
  }
}

TEST_F(SpDetectionSettingsDialogTest, ADetectorSwitchedOffDimsItsRowsTakesNoClicksThereAndKeepsItsValue) {
  openDialog();
  FlatTripleSwitch* blur = form().levelSwitch(SpSettingsSection::blur);
  // Moves the value off its initial standard level, so that keeping it can be told apart from
  // falling back to the default.
  clickThroughWindow(blur->cell(2));
  EXPECT_EQ(form().working().blurSensitivity, SpSensitivity::strong);
  clickThroughWindow(form().sectionSwitch(SpSettingsSection::blur));
  EXPECT_FALSE(form().working().blurEnabled);
  EXPECT_NEAR(opacityOf(form().sectionRows(SpSettingsSection::blur)), 0.42, 1e-6);
  // Both clicks aim at rows of the switched-off section; had the first one got through, the
  // sensitivity would no longer be strong.
  clickThroughWindow(blur->cell(0));
  clickThroughWindow(form().faceClearCheckBox());
  EXPECT_EQ(form().working().blurSensitivity, SpSensitivity::strong) << "the dimmed row took the click";
  EXPECT_FALSE(form().working().blurSkipIfAnyFaceClear);
  // Dimming belongs to one section: switching blur off must leave the duplicate rows at full
  // opacity.
  EXPECT_NEAR(opacityOf(form().sectionRows(SpSettingsSection::duplicate)), 1.0, 1e-6);
  clickThroughWindow(form().sectionSwitch(SpSettingsSection::blur));
  EXPECT_TRUE(form().working().blurEnabled);
  EXPECT_EQ(blur->selectedIndex(), 2) << "the earlier value shows again";
  EXPECT_NEAR(opacityOf(form().sectionRows(SpSettingsSection::blur)), 1.0, 1e-6);
}

TEST_F(SpDetectionSettingsDialogTest, ThePeopleCountCheckAndTheSavedThreshold) {
  struct Case {
    const char* what;
    bool tickGroup;
    QString people;
    bool closedEyeOff;
    bool valid;
    bool asks;  // the result differs from what is stored
    int saved;
  };
  // The rows run in order on one project, and what one saves the next one starts from. The refused
  // second row is cancelled and leaves 10 stored; the third saves 1500 as 999 together with the
  // tick; the fourth opens with that tick and changes 999 to 7. For refused rows, asks and saved
  // are not read.
  for (const Case& row : {
           Case{"no exception and an empty field", false, "", false, true, false, 10},
           Case{"the exception and 0", true, "0", false, false, false, 0},
           Case{"the exception and 1500", true, "1500", false, true, true, 999},
           Case{"the exception kept and 7", true, "7", false, true, true, 7},
           Case{"closed eyes off, the exception and an empty field", true, "", true, false, false, 0},
       }) {
    SCOPED_TRACE(row.what);
    openDialog();
    // Clicks only when the box differs from the row. From the fourth row on it opens ticked, and a
    // blind click would untick it.
    if (form().working().closedEyeSkipGroupOverN != row.tickGroup) clickThroughWindow(form().groupCheckBox());
    EXPECT_EQ(form().groupCheckBox()->isChecked(), row.tickGroup);
    typeIntoPeople(row.people);
    // Switching the detector off must come after typing, because it makes the people field
    // read-only. A ticked exception with an empty field is refused even then.
    if (row.closedEyeOff) {
      clickThroughWindow(form().sectionSwitch(SpSettingsSection::closedEye));
      EXPECT_TRUE(form().peopleField()->isReadOnly());
    }
    // Emptied just before confirming, so the single warning counted below can only come from this
    // click.
    bars->bars.clear();
    clickThroughWindow(dialog()->confirmButton());
    if (!row.valid) {
      ASSERT_EQ(bars->bars.size(), 1u);
      EXPECT_EQ(bars->bars[0].content, QStringLiteral("请填写合影人数"));
      EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
      EXPECT_EQ(openRoutes().size(), 1u) << "no question, the dialog stays";
      if (!row.closedEyeOff) {
        EXPECT_TRUE(form().peopleField()->hasFocus());
      }
      // Cancelling throws the refused edits away, so they do not leak into the settings the next
      // row opens with.
      clickThroughWindow(dialog()->cancelButton());
    } else if (row.asks) {
      answerQuestion(QStringLiteral("确定"));
      // The fixture's clock is manual, so the ticker has to move it on while the test waits for
      // the dialog to close and the new pick to end.
      ClockTicker ticker(clock(), 100);
      ASSERT_TRUE(turnUntil([&] { return dialog() == nullptr; }));
      // The pick started by the confirmation must be over before the next row opens the dialog on
      // the same project.
      await(shown().pickLoopEnded());
      EXPECT_EQ(stored().closedEyeGroupPeopleThreshold, row.saved);
      EXPECT_EQ(stored().closedEyeSkipGroupOverN, row.tickGroup);
    } else {
      ASSERT_TRUE(turnUntil([&] { return dialog() == nullptr; })) << "unchanged: closed without a question";
      // The empty field of the first row must not overwrite the stored 10, since the exception is
      // not ticked.
      EXPECT_EQ(stored().closedEyeGroupPeopleThreshold, row.saved);
    }
    ASSERT_TRUE(turnUntil([&] { return openRoutes().empty(); }));
    settle();
  }
}

TEST_F(SpDetectionSettingsDialogTest, UnchangedSettingsCloseWithoutAQuestionOrAReRun) {
  // "010" is a different text but the same number, so it must count as unchanged: the comparison
  // is by value.
  for (const QString& people : {QStringLiteral("10"), QStringLiteral("010")}) {
    SCOPED_TRACE(people.toStdString());
    openDialog();
    typeIntoPeople(people);
    clickThroughWindow(dialog()->confirmButton());
    ASSERT_TRUE(turnUntil([&] { return openRoutes().empty(); }));
    settle();
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(shown().project().pickSessionState, SpPickSessionState::notStarted);
  }
}

TEST_F(SpDetectionSettingsDialogTest, AChangeAsksFirstAndOnlyAYesSavesClearsTheMarksAndPicksAgain) {
  // Sets one manual blur mark to follow through the test: the count of marked rows must stay 1
  // after the declined question and drop to 0 after the confirmed one.
  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, true));
  openDialog();
  typeIntoPeople(QStringLiteral("12"));  // a change even with the exception unticked
  clickThroughWindow(dialog()->confirmButton());
  answerQuestion(QStringLiteral("取消"));
  settle();
  ASSERT_NE(dialog(), nullptr) << "declined: the dialog stays with the edits";
  EXPECT_EQ(form().peopleField()->text(), QStringLiteral("12"));
  EXPECT_EQ(stored().closedEyeGroupPeopleThreshold, 10);
  EXPECT_EQ(countWhere(QStringLiteral("m_blur = 1")), 1);

  // Nothing is typed again: the second confirmation relies on the edit that outlived the declined
  // question.
  clickThroughWindow(dialog()->confirmButton());
  answerQuestion(QStringLiteral("确定"));
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(turnUntil([&] { return dialog() == nullptr; }));
  await(shown().pickLoopEnded());
  EXPECT_EQ(stored().closedEyeGroupPeopleThreshold, 12);
  EXPECT_EQ(countWhere(QStringLiteral("m_blur = 1")), 0);
  // One call for each of the three photos. The calls are counted from the start of the test, so
  // this also shows that the declined question started no pick.
  EXPECT_EQ(engine.calls.size(), 3) << "picked again";
}

TEST_F(SpDetectionSettingsDialogTest, EscapeDiscardsTheEdits) {
  openDialog();
  // Changes only the form's working copy; the stored value stays on, which both checks below rely
  // on.
  clickThroughWindow(form().sectionSwitch(SpSettingsSection::duplicate));
  QTest::keyClick(pageView->windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(turnUntil([&] { return dialog() == nullptr; }));
  EXPECT_TRUE(stored().duplicateEnabled);
  openDialog();
  EXPECT_TRUE(form().working().duplicateEnabled) << "a new form starts from the stored settings";
}

TEST_F(SpDetectionSettingsDialogTest, AHelpDotShowsItsTextTwoHundredMillisecondsAfterThePointerRestsOnIt) {
  openDialog();
  struct Case {
    SpSettingsSection section;
    QString help;
  };
  const Case cases[] = {
      {SpSettingsSection::closedEye,
       QStringLiteral("开启后检测人物闭眼；敏感度越高越容易判为闭眼。可按下方条件对部分合影跳过该维度。")},
      {SpSettingsSection::underexposure,
       QStringLiteral("拍摄曝光不足导致局部图像信息丢失，且无法通过后期手段还原细节的照片。")},
      {SpSettingsSection::overexposure,
       QStringLiteral("拍摄曝光过度导致局部图像信息丢失，且无法通过后期手段还原细节的照片。")},
      {SpSettingsSection::blur, QStringLiteral("拍摄时因晃动、人物运动、快门过低等问题导致人脸模糊的照片。")},
      {SpSettingsSection::duplicate, QStringLiteral("按人脸与画面特征识别重复或高度相似的图片。")},
  };
  // The dialog lies inside the page's window, so the pointer is moved in page coordinates and
  // every dot is mapped to the page.
  QWindow* window = pageView->windowHandle();
  QPushButton* cancel = dialog()->cancelButton();
  const QPoint away = cancel->mapTo(pageView.get(), cancel->rect().center());  // off every dot
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help.toStdString());
    SpHelpDot* dot = form().helpDot(c.section);
    ASSERT_NE(dot, nullptr);
    // Starting off the dot makes the next move a real entry, which is what starts the delay afresh
    // for each row.
    QTest::mouseMove(window, away);
    test_support::settlePosted();
    QTest::mouseMove(window, dot->mapTo(pageView.get(), dot->rect().center()));
    test_support::settlePosted();
    ASSERT_TRUE(dot->underMouse()) << "the pointer rests on the dot";
    // The delay runs on the manual clock, so its edge can be tested exactly: one millisecond short
    // shows nothing, and the last one brings the text.
    clock()->advanceBy(SpHelpDot::kTooltipDelayMs - 1);
    test_support::settlePosted();
    EXPECT_FALSE(QToolTip::isVisible()) << "not before 200 ms";
    clock()->advanceBy(1);
    test_support::settlePosted();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), c.help);
    // Unlike the delay, the disappearance is awaited in real time, up to 3000 ms, as the fade
    // belongs to Qt and does not follow the manual clock.
    QTest::mouseMove(window, away);
    test_support::settlePosted();
    // The toolkit lets a tooltip fade for a moment after it is told to go.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000)) << "leaving the dot takes its text away";
  }

}

}  // namespace
