/*
 * Drives the confirm, quit and alert dialogs, and the DialogRoute that carries them, through
 * clicks and keys on a real window. Opening a dialog returns a coroutine task that stays pending
 * while the dialog is up and becomes ready as part of the call that closes it, so the tests check
 * isReady() right after the input. A closed dialog's widgets are removed later by flushDeletes(),
 * which is why loops call it before the next case opens. The last tests cover the route's return
 * value, its window being destroyed, a null context and the button box.
 */
#include <QLabel>
#include <QPushButton>

#include "main/app_window_listener.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/my_floating_dialog.h"
#include "page/component/common/view_util_dialogs.h"
#include "run_until_done.h"
#include "widgets/widget_fixture.h"

namespace {

// Counts how often the confirm handler runs. The count lives in the fixture, so a test that loops
// over cases must reset it each time round.
class ConfirmDialogTest : public WidgetFixture {
 protected:
  QCoro::Task<> open(ConfirmDialogOptions options = {}) {
    return ViewUtilDialogs::showConfirmDialog(window.get(), [this] { ++confirmations; }, QStringLiteral("删除项目？"),
                                              std::move(options));
  }
  // Needs an open dialog, because openDialog() is dereferenced unchecked. The result is null if
  // the dialog's content is not a ContentDialog.
  ContentDialog* dialogView() const { return qobject_cast<ContentDialog*>(openDialog()->content()); }
  QPushButton* button(const QString& text) const {
    // Finds a button by its exact label and returns null if there is none, so callers assert on
    // the result before clicking.
    for (QPushButton* candidate : dialogView()->findChildren<QPushButton*>()) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }

  int confirmations = 0;
};

TEST_F(ConfirmDialogTest, ButtonsCloseAndOnlyConfirmCallsTheHandler) {
  struct Case {
    const char* name;
    QString button;
    int confirmations;
  };
  for (const Case& item : {Case{"cancel", QStringLiteral("再想想"), 0}, Case{"confirm", QStringLiteral("确定"), 1}}) {
    confirmations = 0;
    QCoro::Task<> shown = open();
    ASSERT_NE(openDialog(), nullptr) << item.name;
    EXPECT_EQ(dialogView()->title(), QStringLiteral("删除项目？"));
    QPushButton* pressed = button(item.button);
    ASSERT_NE(pressed, nullptr) << item.name;
    QTest::mouseClick(pressed, Qt::LeftButton);
    EXPECT_TRUE(shown.isReady()) << item.name;
    // The route stops counting as open as soon as it closes, even before its widgets are deleted.
    EXPECT_EQ(openDialog(), nullptr) << item.name;
    EXPECT_EQ(confirmations, item.confirmations) << item.name;
    flushDeletes();
  }
}

TEST_F(ConfirmDialogTest, CallersThatGoOnAfterTheDialogLearnWhetherTheUserConfirmed) {
  struct Case {
    const char* name;
    // Gives both questions one signature, so the same loop can open either of them and read its
    // answer.
    std::function<QCoro::Task<bool>()> open;
    QString button;
    bool confirmed;
  };
  auto ask = [this] { return ViewUtilDialogs::askConfirmation(window.get(), QStringLiteral("删除项目？")); };
  auto exitQuestion = [this] { return showExitConfirmDialog(window.get()); };
  const std::vector<Case> cases = {
      {"confirm", ask, QStringLiteral("确定"), true},
      {"cancel", ask, QStringLiteral("再想想"), false},
      {"exit confirmed", exitQuestion, QStringLiteral("确定"), true},
      {"exit declined", exitQuestion, QStringLiteral("点错了"), false},
  };
  for (const Case& item : cases) {
    QCoro::Task<bool> asking = item.open();
    ASSERT_NE(openDialog(), nullptr) << item.name;
    QPushButton* pressed = button(item.button);
    ASSERT_NE(pressed, nullptr) << item.name;
    QTest::mouseClick(pressed, Qt::LeftButton);
    // Asserted before the task is moved away: a ready task lets runUntilDone() hand back the
    // answer without waiting for anything.
    ASSERT_TRUE(asking.isReady()) << item.name;
    EXPECT_EQ(test_support::runUntilDone(std::move(asking)), item.confirmed) << item.name;
    flushDeletes();
  }
  QCoro::Task<bool> dismissed = ViewUtilDialogs::askConfirmation(window.get(), QStringLiteral("删除项目？"));
  // Leaving by Escape is answered like the cancel button, with false.
  QTest::keyClick(dialogView(), Qt::Key_Escape);
  ASSERT_TRUE(dismissed.isReady());
  EXPECT_FALSE(test_support::runUntilDone(std::move(dismissed)));
}

// The quit question says what the quit would stop; with nothing running it only takes its leave.
TEST_F(ConfirmDialogTest, TheQuitQuestionNamesTheWorkAQuitWouldStop) {
  struct Case {
    const char* name;
    QStringList running;
    QString text;
  };
  // Running work is joined with "、" in front of one shared ending, so two kinds of work still make
  // a single sentence.
  const Case cases[] = {
      {"nothing running", {}, QStringLiteral("期待下次再见~")},
      {"an import", {QStringLiteral("最佳合照的照片导入")}, QStringLiteral("最佳合照的照片导入正在进行，退出将中止。")},
      {"two kinds of work", {QStringLiteral("人脸分类"), QStringLiteral("最佳合照的照片导入")},
       QStringLiteral("人脸分类、最佳合照的照片导入正在进行，退出将中止。")},
  };
  for (const Case& c : cases) {
    QCoro::Task<bool> asking = showExitConfirmDialog(window.get(), c.running);
    ASSERT_NE(openDialog(), nullptr) << c.name;
    EXPECT_EQ(dialogView()->title(), QStringLiteral("确定要退出吗？")) << c.name;
    auto* body = qobject_cast<QLabel*>(dialogView()->body());
    ASSERT_NE(body, nullptr) << c.name;
    // The sentence is read from the label's accessible name, not from its displayed text.
    EXPECT_EQ(body->accessibleName(), c.text) << c.name;
    QTest::mouseClick(button(QStringLiteral("点错了")), Qt::LeftButton);
    EXPECT_FALSE(test_support::runUntilDone(std::move(asking))) << c.name;
    flushDeletes();
  }
}

TEST_F(ConfirmDialogTest, CustomTextsAndButtonHeights) {
  ConfirmDialogOptions options;
  options.confirmText = QStringLiteral("删除");
  options.cancelText = QStringLiteral("保留");
  options.content = QStringLiteral("删除后无法恢复");
  QCoro::Task<> shown = open(std::move(options));
  ASSERT_NE(button(QStringLiteral("删除")), nullptr);
  ASSERT_NE(button(QStringLiteral("保留")), nullptr);
  EXPECT_EQ(button(QStringLiteral("保留"))->height(), 40);
  EXPECT_EQ(button(QStringLiteral("删除"))->height(), 38);
  auto* body = qobject_cast<QLabel*>(dialogView()->body());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->accessibleName(), QStringLiteral("删除后无法恢复"));
}

// A notice asks nothing: without a cancel text it has its one labelled button and no empty one beside it.
TEST_F(ConfirmDialogTest, WithoutACancelTextOnlyTheConfirmButtonIsShown) {
  ConfirmDialogOptions options;
  options.confirmText = QStringLiteral("知道了");
  // Has to be cleared explicitly, because the default options come with the cancel text "再想想".
  options.cancelText.clear();
  options.content = QStringLiteral("照片分辨率较高");
  QCoro::Task<> shown = open(std::move(options));
  const QList<QPushButton*> buttons = dialogView()->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("知道了"));
}

TEST_F(ConfirmDialogTest, EnterConfirmsUnlessCtrlMetaOrAltIsHeld) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool confirms;
  };
  // Shift and the keypad flag do not stop Enter from confirming, while Ctrl, Meta and Alt do. The
  // Alt case also carries the keypad flag, to show that Alt still blocks when the two are
  // combined.
  const std::vector<Case> cases = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, true},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
      {"Meta+Enter", Qt::Key_Return, Qt::MetaModifier, false},
      {"Alt+Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, false},
      {"Space", Qt::Key_Space, Qt::NoModifier, false},
  };
  for (const Case& item : cases) {
    confirmations = 0;
    QCoro::Task<> shown = open();
    // The key goes to the dialog itself, not to one of its buttons, so Space cannot press a button
    // here.
    QTest::keyClick(dialogView(), item.key, item.modifiers);
    EXPECT_EQ(confirmations, item.confirms ? 1 : 0) << item.name;
    EXPECT_EQ(shown.isReady(), item.confirms) << item.name;
    // Cases that do not confirm leave their dialog open, and it must be closed before the next one
    // opens.
    if (DialogRoute* route = openDialog()) route->finish();
    flushDeletes();
  }
}

TEST_F(ConfirmDialogTest, EscapeAndBarrierCloseWithoutConfirming) {
  QCoro::Task<> first = open();
  QTest::keyClick(dialogView(), Qt::Key_Escape);
  EXPECT_TRUE(first.isReady());
  flushDeletes();

  QCoro::Task<> second = open();
  const QRect box = dialogView()->geometry();
  // The click is sent to the placement widget even though the point lies on the dialog, so the
  // placement itself has to tell the box from the barrier around it. The point (3, 3) further down
  // is outside the centred box.
  QTest::mouseClick(openDialog()->placement(), Qt::LeftButton, {}, box.center());
  EXPECT_FALSE(second.isReady());  // a click on the dialog itself is not a barrier click
  QTest::mouseClick(openDialog()->placement(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(confirmations, 0);
}

TEST_F(ConfirmDialogTest, BoundsFollowMaxWidth) {
  QCoro::Task<> standard = open();
  // Without a maxWidth the dialog is limited in both directions. Setting one, as below, replaces
  // the width limit and lifts the height limit altogether.
  EXPECT_EQ(dialogView()->maximumSize(), QSize(368, 756));
  EXPECT_EQ(dialogView()->width(), 368);
  EXPECT_LE((openDialog()->placement()->boxGeometry().center() - window->rect().center()).manhattanLength(), 1);
  // Closes and deletes the first dialog, so that dialogView() finds the second one afterwards.
  openDialog()->finish();
  flushDeletes();

  ConfirmDialogOptions wide;
  wide.maxWidth = 500;
  QCoro::Task<> shown = open(std::move(wide));
  EXPECT_EQ(dialogView()->maximumWidth(), 500);
  EXPECT_EQ(dialogView()->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(dialogView()->width(), 500);
}

TEST_F(ConfirmDialogTest, BarrierIsModal) {
  auto* behind = new QPushButton(QStringLiteral("behind"), window.get());
  // Covers the point (10, 10) probed below. The probe uses childAt() because QTest delivers a
  // click straight to the widget it is given, without asking what lies on top.
  behind->setGeometry(0, 0, 100, 40);
  int behindClicks = 0;
  QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
  QCoro::Task<> shown = open();
  // What lies under the pointer belongs to the dialog's barrier, not to the page behind it.
  QWidget* under = window->childAt(QPoint(10, 10));
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(DialogRoute::of(under), openDialog());
  EXPECT_EQ(behindClicks, 0);
}

class AlertDialogTest : public WidgetFixture {};

TEST_F(AlertDialogTest, ClosesByItsButtonOrTheMainEnterKey) {
  QCoro::Task<> byButton = ViewUtilDialogs::showAlertDialog(window.get(), QStringLiteral("图片宽高需在 64 到 4096 之间"));
  auto* view = qobject_cast<ContentDialog*>(openDialog()->content());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title(), QStringLiteral("尺寸不符合要求"));
  QPushButton* ok = view->findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("知道了"));
  EXPECT_EQ(ok->size(), QSize(160, 38));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(byButton.isReady());
  flushDeletes();

  QCoro::Task<> byKey = ViewUtilDialogs::showAlertDialog(window.get(), QStringLiteral("m"));
  view = qobject_cast<ContentDialog*>(openDialog()->content());
  // Unlike the confirm dialog, which accepts either Enter key, the alert closes on Key_Return
  // only.
  QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(byKey.isReady());  // the keypad's Enter does not count
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_TRUE(byKey.isReady());
}

class DialogRouteTest : public WidgetFixture {};

TEST_F(DialogRouteTest, HandsBackTheCloseValue) {
  auto content = std::make_unique<QLabel>(QStringLiteral("选择"));
  QLabel* label = content.get();
  DialogResult result;
  bool done = false;
  // A coroutine lambda reads its captures through the lambda object, so the lambda is a named
  // variable that outlives the task; called as a temporary, it would leave the captures dangling
  // after the first suspension.
  auto watcher = [&](QCoro::Task<DialogResult> task) -> QCoro::Task<> {
    result = co_await task;
    done = true;
  };
  QCoro::Task<> watching = watcher(showMyDialog(window.get(), std::move(content)));
  EXPECT_FALSE(done);
  // Finds the route from a widget inside the dialog and closes it with the value 7. The waiting
  // coroutine resumes within this call, so done is already true on the next line.
  EXPECT_TRUE(DialogRoute::finishOf(label, QVariant(7)));
  EXPECT_TRUE(done);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->toInt(), 7);
  // The window is not inside a dialog, so there is nothing to finish and the answer is false.
  EXPECT_FALSE(DialogRoute::finishOf(window.get()));
}

TEST_F(DialogRouteTest, BarrierThatDoesNotDismissAndEscapeThatIsOff) {
  DialogOptions options;
  options.dismissWithEsc = false;
  // Only Escape is switched off here, so the click shows that a barrier does not dismiss by
  // default.
  QPointer<DialogRoute> route = DialogRoute::open(window.get(), std::make_unique<QLabel>(QStringLiteral("x")), options);
  QTest::mouseClick(route.data(), Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(route.data(), Qt::Key_Escape);
  EXPECT_FALSE(route->isFinished());
}

TEST_F(DialogRouteTest, AnswersAwaitersWhenItsWindowGoes) {
  // Starts with a value, so that finding it empty at the end proves the awaiter received an empty
  // result.
  DialogResult result = QVariant(1);
  bool done = false;
  auto watcher = [&](QCoro::Task<DialogResult> task) -> QCoro::Task<> {
    result = co_await task;
    done = true;
  };
  QCoro::Task<> watching = watcher(showMyDialog(window.get(), std::make_unique<QLabel>(QStringLiteral("x"))));
  // Destroying the window takes the open dialog with it. The awaiter must still be resumed, or
  // code waiting on the dialog would never go on.
  window.reset();
  EXPECT_TRUE(done);
  EXPECT_FALSE(result.has_value());
}

TEST_F(DialogRouteTest, WithoutContextCompletesAtOnce) {
  // With no window to open on, the task comes back already complete, so a caller that awaits it
  // does not hang.
  QCoro::Task<DialogResult> shown = showMyDialog(nullptr, std::make_unique<QLabel>());
  EXPECT_TRUE(shown.isReady());
}

}  // namespace

namespace {

TEST(DialogActionSizedTest, PutsTheButtonInABoxFortyHigh) {
  auto button = std::make_unique<QPushButton>(QStringLiteral("确定"));
  QPushButton* inner = button.get();
  // The box becomes the button's parent and so owns it; the raw pointer taken earlier is what
  // still reaches it.
  const std::unique_ptr<QWidget> box = dialogActionSized(std::move(button));
  EXPECT_EQ(box->minimumHeight(), 40);
  EXPECT_EQ(box->maximumHeight(), 40);
  EXPECT_EQ(inner->parentWidget(), box.get());
}

}  // namespace
