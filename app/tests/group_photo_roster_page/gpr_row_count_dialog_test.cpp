// The row-count question after an import in a shown window, driven by presses and keys sent through the
// window: the count held between one and the most allowed, the lines switch, the answer of "好的", and
// the ways that close it without an answer.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include "group_photo_roster/page/gpr_row_count_dialog.h"
#include "widgets/widget_fixture.h"

namespace gpr_row_count_dialog_test {
namespace {

class GprRowCountDialogTest : public WidgetFixture {
 protected:
  GprRowCountDialog* ask(GprRowCountPrompt prompt) {
    asking.emplace(askAndKeep(prompt));
    settle();
    return window->findChild<GprRowCountDialog*>();
  }
  QCoro::Task<> askAndKeep(GprRowCountPrompt prompt) {
    answer = co_await GprRowCountDialog::ask(*window, prompt);
    answered = true;
  }
  // A press where the user sees the widget, delivered to the window.
  void pressThroughWindow(QWidget* target) { pressThroughWindow(target, target->rect().center()); }
  void pressThroughWindow(QWidget* target, QPoint local) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window.get(), local));
    settle();
  }
  // The widget the window would deliver a press at the target's centre to.
  QWidget* underPointer(QWidget* target) const {
    return window->childAt(target->mapTo(window.get(), target->rect().center()));
  }
  void TearDown() override {
    asking.reset();
    WidgetFixture::TearDown();
  }

  std::optional<QCoro::Task<>> asking;
  std::optional<GprRowCountAnswer> answer;
  bool answered = false;
};

TEST_F(GprRowCountDialogTest, TheCountStaysBetweenOneAndTheMostAllowedAndGoodAnswersWithWhatIsShown) {
  GprRowCountDialog* dialog = ask({.detectedRows = 3, .chosenRows = 3, .maxRows = 4, .linesOn = true});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("导入已完成"));
  const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
  EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) {
    return label->text() == QStringLiteral("当前识别共 3 排，若与合影实际排数不符可修正：");
  }));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 3 排"));
  EXPECT_TRUE(dialog->linesCheck()->isChecked());
  EXPECT_EQ(underPointer(dialog->plusButton()), dialog->plusButton()) << "something covers the plus button";

  pressThroughWindow(dialog->plusButton());
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 4 排"));
  EXPECT_FALSE(dialog->plusButton()->isEnabled());
  pressThroughWindow(dialog->plusButton());
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 4 排")) << "a disabled plus still counted";

  for (int i = 0; i < 5; ++i) pressThroughWindow(dialog->minusButton());
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 1 排"));
  EXPECT_FALSE(dialog->minusButton()->isEnabled());
  pressThroughWindow(dialog->plusButton());
  // On the box at the check's left, where the user ticks it.
  pressThroughWindow(dialog->linesCheck(), QPoint(8, dialog->linesCheck()->height() / 2));
  EXPECT_FALSE(dialog->linesCheck()->isChecked());
  EXPECT_FALSE(answered);

  pressThroughWindow(dialog->okButton());
  flushDeletes();
  settle();
  ASSERT_TRUE(answered);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->chosenRows, 2);
  EXPECT_FALSE(answer->linesOn);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(GprRowCountDialogTest, ManyRowsStartAtTheMostAllowedWithPlusDisabled) {
  // 60 faces in 45 detected rows: the controller starts the count at 40.
  GprRowCountDialog* dialog = ask({.detectedRows = 45, .chosenRows = 40, .maxRows = 40, .linesOn = true});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共 40 排"));
  EXPECT_FALSE(dialog->plusButton()->isEnabled());
  EXPECT_TRUE(dialog->minusButton()->isEnabled());
  pressThroughWindow(dialog->okButton());
  settle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->chosenRows, 40);
}

TEST_F(GprRowCountDialogTest, AClickBesideItIsIgnoredAndEscapeClosesItWithoutAnAnswer) {
  GprRowCountDialog* dialog = ask({.detectedRows = 2, .chosenRows = 2, .maxRows = 5, .linesOn = true});
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  EXPECT_NE(openDialog(), nullptr) << "a click on the barrier closed the dialog";
  EXPECT_FALSE(answered);

  pressThroughWindow(dialog->plusButton());
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  flushDeletes();
  settle();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(answer.has_value()) << "Escape answered with the count shown";
  EXPECT_EQ(openDialog(), nullptr);
}

}  // namespace
}  // namespace gpr_row_count_dialog_test
