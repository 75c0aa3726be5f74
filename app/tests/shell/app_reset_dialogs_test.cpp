// The reset's dialogs: the typed confirmation, the progress dialog over a scripted reset (progress, the
// end, a failure, no way out while it runs) and the restart prompts.
#include <QLineEdit>
#include <QPushButton>

#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_progress_dialog.h"
#include "page/shell/app_reset_dialogs.h"
#include "shell_dialog_fixture.h"
#include "shell_doubles.h"

namespace shell_test {
namespace {

// Tests the reset's word check as a plain function and its dialogs on a real window. The fixture
// passes the dialogs a scripted runner, a recording exit and a manual clock, so the test decides
// how far the reset gets, how it ends and when time passes. The script has to be set before the
// progress dialog opens, because the run starts with it. Opening the gate then lets the run
// finish, and moving the clock past the close delay brings up the restart prompt.
TEST(AppResetConfirmWordTest, TrimmedWordOnly) {
  const std::vector<std::pair<QString, bool>> cases = {
      {QStringLiteral("重置软件"), true},        {QStringLiteral("  重置软件\t "), true},
      {QStringLiteral("重置软件。"), false},     {QStringLiteral("重置"), false},
      {QStringLiteral("重 置软件"), false},      {QString(), false},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(appResetCanConfirm(typed), expected) << typed.toStdString();
}

class AppResetDialogsTest : public ShellDialogTest {
 protected:
  // The runner, the exit and the clock belong to the fixture, so what the test does to them acts
  // on a dialog that is already open.
  AppResetDeps deps() { return {reset.runner(), &exit, clock}; }
  AppResetProgressView* openProgress() {
    // The task is kept in the fixture so that a test can still ask, after the dialogs have closed,
    // whether it has finished.
    progressShown.emplace(showAppResetProgressDialog(window.get(), deps()));
    return topView<AppResetProgressView>();
  }

  ScriptedReset reset;
  RecordingAppExit exit;
  std::optional<QCoro::Task<>> progressShown;
};

TEST_F(AppResetDialogsTest, ConfirmationAnswersTrueOnlyThroughTheEnabledButton) {
  std::optional<bool> answer;
  // The lambda has a name because its coroutine reaches the captures through the lambda object
  // after it resumes; a temporary would be gone when the dialog answers.
  auto ask = [&]() -> QCoro::Task<> { answer = co_await showAppResetConfirmDialog(window.get()); };
  ask();
  auto* view = topView<AppResetConfirmView>();
  ASSERT_NE(view, nullptr);
  // No focus at all is accepted, as in a window that is not active; focus on some other widget
  // still fails.
  EXPECT_TRUE(view->field()->hasFocus() || QApplication::focusWidget() == nullptr);
  EXPECT_FALSE(view->confirmButton()->isEnabled());
  view->field()->insert(QStringLiteral("重置软件。"));
  EXPECT_FALSE(view->confirmButton()->isEnabled());
  view->field()->setText(QStringLiteral("  重置软件 "));
  EXPECT_TRUE(view->confirmButton()->isEnabled());
  view->confirmButton()->click();
  EXPECT_EQ(answer, true);

  answer.reset();
  ask();
  pressEscape(topDialog());
  EXPECT_EQ(answer, false);
  // Without this, the false left by Escape would satisfy the next check even if the cancel button
  // gave no answer.
  answer.reset();
  ask();
  topView<AppResetConfirmView>()->cancelButton()->click();
  EXPECT_EQ(answer, false);
}

TEST_F(AppResetDialogsTest, ProgressFollowsTheReportsAndEndsInTheRestartPrompt) {
  reset.steps = {{0.02, QStringLiteral("正在关闭本地连接…")}, {0.5, QStringLiteral("正在清理数据…")}};
  // The closed gate holds the run after both reports, so the dialog can be examined while running;
  // the later report, 0.5, is the one shown.
  reset.gate.close();
  AppResetProgressView* view = openProgress();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(reset.runs, 1);
  EXPECT_DOUBLE_EQ(view->progress(), 0.5);
  EXPECT_EQ(view->message(), QStringLiteral("正在清理数据…"));
  EXPECT_EQ(view->dialog()->messageLabel()->text(), QStringLiteral("正在清理数据…"));
  // Running: the only action is the disabled cancel button, and Escape does not close the dialog.
  EXPECT_FALSE(button(view, QStringLiteral("取消"))->isEnabled());
  pressEscape(topDialog());
  EXPECT_EQ(topView<AppResetProgressView>(), view);

  reset.gate.open();
  EXPECT_TRUE(view->done());
  EXPECT_DOUBLE_EQ(view->progress(), 1.0);
  EXPECT_EQ(view->message(), QStringLiteral("重置完成，请立即重启应用"));
  EXPECT_EQ(button(view, QStringLiteral("取消")), nullptr);
  // One millisecond short of the delay the finished dialog is still open; the next millisecond
  // closes it.
  clock->advanceBy(AppResetProgressView::kCloseDelayMs - 1);
  EXPECT_EQ(topView<AppResetProgressView>(), view);
  clock->advanceBy(1);
  settle();
  // Exactly one open dialog means the prompt has replaced the progress dialog and does not lie on
  // top of it.
  ASSERT_EQ(openDialogs().size(), 1);
  QWidget* restart = topDialog()->content();
  EXPECT_EQ(button(restart, QStringLiteral("稍后重启")), nullptr);
  click(button(restart, QStringLiteral("立即重启")));
  EXPECT_EQ(exit.restarts, 1);
  settle();
  EXPECT_TRUE(progressShown->isReady());
}

TEST_F(AppResetDialogsTest, FailureShowsTheErrorAndOnlyCloses) {
  reset.gate.close();
  reset.failure = QStringLiteral("marker not written");
  AppResetProgressView* view = openProgress();
  reset.gate.open();
  EXPECT_TRUE(view->failed());
  EXPECT_EQ(view->message(), QStringLiteral("重置失败"));
  EXPECT_FALSE(view->errorText().isEmpty());
  EXPECT_EQ(view->dialog()->messageLabel()->text(), QStringLiteral("重置失败\n") + view->errorText());
  EXPECT_FALSE(view->dialog()->indicator()->ring()->value().has_value());  // no value once failed
  // A failed run does not close by itself: the close button must still be there after this second.
  clock->advanceBy(1000);
  click(button(view, QStringLiteral("关闭")));
  settle();
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(exit.restarts, 0);
  EXPECT_TRUE(progressShown->isReady());
}

TEST_F(AppResetDialogsTest, RestartPromptAfterSavingOffersLaterAndReportsAFailedRestart) {
  auto later = showRestartRequiredDialog(window.get(), exit);
  QWidget* prompt = topDialog()->content();
  EXPECT_TRUE(hasLabel(prompt, QStringLiteral("需要重启")));
  click(button(prompt, QStringLiteral("稍后重启")));
  EXPECT_EQ(exit.restarts, 0);
  EXPECT_TRUE(openDialogs().isEmpty());

  exit.restartAnswer = std::unexpected(QStringLiteral("无法启动新进程"));
  auto now = showRestartRequiredDialog(window.get(), exit);
  click(button(topDialog()->content(), QStringLiteral("立即重启")));
  // The count includes the failed attempt; the reason it returned appears as the second line of
  // the error bar.
  EXPECT_EQ(exit.restarts, 1);
  EXPECT_TRUE(infoBars().contains(std::pair{InfoBarSeverity::Error, QStringLiteral("重启失败\n无法启动新进程")}));
}

}  // namespace
}  // namespace shell_test
