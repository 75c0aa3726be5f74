// The scene split options dialog, driven by clicks and typing: its defaults, the mode buttons, the typed
// sensitivity (clamped, or kept when not a number), the help mark and cancelling.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "page/component/common/custom_slider.h"
#include "face_cluster/page/component/fc_scene_split_confirm_dialog.h"
#include "run_until_done.h"
#include "widgets/widget_fixture.h"

namespace {

// Opens the options dialog, acts on it and collects what its task returns. open() starts the task
// and points dialog at the content now shown; finish() clicks a closing button and runs that same
// task to its end, giving the options on start and no value on cancel. type() enters a sensitivity
// in between. Each opening sets dialog anew, so it must not be used for an earlier dialog.
class SceneSplitDialogTest : public WidgetFixture {
 protected:
  // This returns a task but is not a coroutine itself: it has no co_await or co_return, so its
  // body runs at once and dialog is set before the caller gets the task. It stays null if no
  // dialog opened or its content is of another type.
  QCoro::Task<std::optional<FcSceneSplitOptions>> open() {
    auto shown = FcSceneSplitConfirmDialog::show(window.get(), QStringLiteral("拆分场景"));
    settle();
    dialog = openDialog() != nullptr ? qobject_cast<FcSceneSplitConfirmDialog*>(openDialog()->content()) : nullptr;
    return shown;
  }
  // The click must come first, since the task waits for the dialog's answer. The task is taken by
  // value and used up here, so callers move it in.
  std::optional<FcSceneSplitOptions> finish(QCoro::Task<std::optional<FcSceneSplitOptions>> shown, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return test_support::runUntilDone(std::move(shown));
  }
  // A click on the readout turns it into an edit field, which is ready after settle(). Selecting
  // everything lets the keys replace the old value, and Return commits it.
  void type(const QString& text) {
    CustomSlider* slider = dialog->slider();
    QTest::mouseClick(slider->readout(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(slider->isEditing());
    slider->valueField()->selectAll();
    QTest::keyClicks(slider->valueField(), text);
    QTest::keyClick(slider->valueField(), Qt::Key_Return);
  }

  FcSceneSplitConfirmDialog* dialog = nullptr;
};

TEST_F(SceneSplitDialogTest, StartingAtOnceGivesTheBackgroundModeAndTheMiddleSensitivity) {
  auto shown = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("拆分场景"));
  EXPECT_TRUE(dialog->modeButton(FcSceneSplitMode::background)->isChecked());
  EXPECT_EQ(dialog->slider()->displayText(), QStringLiteral("0.50"));
  EXPECT_LE(dialog->maximumWidth(), 400);
  const std::optional<FcSceneSplitOptions> options = finish(std::move(shown), dialog->startButton());
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(*options, (FcSceneSplitOptions{FcSceneSplitMode::background, 0.5}));
}

TEST_F(SceneSplitDialogTest, TheLastModeClickedIsReturnedWithItsEngineNumber) {
  auto shown = open();
  QTest::mouseClick(dialog->modeButton(FcSceneSplitMode::whole), Qt::LeftButton);
  QTest::mouseClick(dialog->modeButton(FcSceneSplitMode::subject), Qt::LeftButton);
  // The second click on the same mode must leave it checked, not switch it off.
  QTest::mouseClick(dialog->modeButton(FcSceneSplitMode::subject), Qt::LeftButton);
  EXPECT_FALSE(dialog->modeButton(FcSceneSplitMode::whole)->isChecked());
  const std::optional<FcSceneSplitOptions> options = finish(std::move(shown), dialog->startButton());
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->mode, FcSceneSplitMode::subject);
  // The enum value is checked as a number so that reordering the modes does not go unnoticed.
  EXPECT_EQ(static_cast<int>(options->mode), 2);
}

struct TypedCase {
  QString typed;
  QString shown;
  double value;
};

TEST_F(SceneSplitDialogTest, TypedSensitivityIsClampedAndTextThatIsNoNumberKeepsTheValue) {
  // The order matters, as one dialog stays open for all rows. 1.7 is cut to 1.0 and -3 raised to
  // 0.0; " 0.25 " is accepted with its spaces, and "abc" then keeps the 0.25 of the row before it.
  const TypedCase cases[] = {{QStringLiteral("1.7"), QStringLiteral("1.00"), 1.0},
                             {QStringLiteral("-3"), QStringLiteral("0.00"), 0.0},
                             {QStringLiteral(" 0.25 "), QStringLiteral("0.25"), 0.25},
                             {QStringLiteral("abc"), QStringLiteral("0.25"), 0.25}};
  auto shown = open();
  for (const TypedCase& c : cases) {
    type(c.typed);
    EXPECT_EQ(dialog->slider()->displayText(), c.shown) << c.typed.toStdString();
    EXPECT_DOUBLE_EQ(dialog->options().sensitivity, c.value) << c.typed.toStdString();
  }
  const std::optional<FcSceneSplitOptions> options = finish(std::move(shown), dialog->startButton());
  ASSERT_TRUE(options.has_value());
  EXPECT_DOUBLE_EQ(options->sensitivity, 0.25);
}

TEST_F(SceneSplitDialogTest, CancellingGivesNoOptionsAndTheNextOpeningStartsFromTheDefaults) {
  auto first = open();
  QTest::mouseClick(dialog->modeButton(FcSceneSplitMode::whole), Qt::LeftButton);
  EXPECT_FALSE(finish(std::move(first), dialog->cancelButton()).has_value());
  // Removes the closed dialog before the next one opens, so that the second open() looks at a new
  // dialog with its own state.
  flushDeletes();
  auto second = open();
  EXPECT_TRUE(dialog->modeButton(FcSceneSplitMode::background)->isChecked());
  EXPECT_FALSE(finish(std::move(second), dialog->cancelButton()).has_value());
}

TEST_F(SceneSplitDialogTest, TheHelpMarkExplainsTheThreeModes) {
  const QStringList lines = FcSceneSplitConfirmDialog::modeHelpText().split(u'\n');
  EXPECT_EQ(lines, (QStringList{QStringLiteral("按全图：整张图一起看，整体感觉差不多的会分在同一组。"),
                                QStringLiteral("按背景：排除主体干扰，背景是相似场景就会分在同一组。"),
                                QStringLiteral("按主体：排除背景干扰，只要主体相似就会被分在同一组。")}));
  EXPECT_EQ(fcParseSceneSensitivity(QStringLiteral("0.3")), 0.3);
  // Shown values have two decimals, so 0.333 becomes 0.33.
  EXPECT_EQ(fcFormatSceneSensitivity(0.333), QStringLiteral("0.33"));
}

}  // namespace
