// The scene-split progress dialog on a stream of the fake engine: it shows the items, runs the completion
// action when the stream ends and closes with true, and keeps a failure on screen until "关闭" (false).
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_lib.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/fc_scene_split_progress_dialog.h"
#include "face_cluster_service/fc_engine_fixture.h"
#include "run_until_done.h"
#include "widgets/widget_fixture.h"

namespace {

using test_support::Bytes;
using test_support::WireBytes;

// The client reads these fields in the order they are written, so the order is part of the
// message. Tests vary only the progress and the message text.
Bytes item(double progress, std::string_view message) {
  return WireBytes().success().str("scene").u64(1).u64(4).f64(progress).str(message);
}

// Joins a window with a fake engine of its own. A test opens a split, posts messages to its port
// as the engine would, delivers them, and then waits for the task that carries the dialog's
// result.
class FcSceneSplitProgressDialogTest : public WidgetFixture {
 protected:
  FcSceneSplitProgressDialogTest() : lib([](engine_shutdown_fn) {}) {}
  void SetUp() override {
    WidgetFixture::SetUp();
    // The client has to be wired to the fake before a test starts a stream through lib.client().
    lib.init(fake.wire());
  }
  void TearDown() override {
    // The window and its dialogs go first. The streaming calls are answered after that but before
    // lib is destroyed, because the client waits for those answers.
    WidgetFixture::TearDown();
    test_support::answerStreamingCalls(fake);
  }

  // Remembers the port of the newest stream, so each call redirects the later posts. The returned
  // task ends only when the dialog closes or goes away.
  QCoro::Task<bool> open(FcSceneSplitProgressDialog::CompletionAction action) {
    auto stream = EngineFaceClusterApi(lib.client())
                      .fcSceneSplitWithProgress("/m/scene.onnx", std::nullopt, SceneSplitMode::wholeImage, 0.5,
                                                {"/p/a.jpg", "/p/b.jpg"});
    port = stream.port();
    return FcSceneSplitProgressDialog::show(window.get(), stream, std::move(action));
  }
  // Null when nothing is open, and also when the open dialog holds content of another type.
  FcSceneSplitProgressDialog* dialog() const {
    return openDialog() != nullptr ? qobject_cast<FcSceneSplitProgressDialog*>(openDialog()->content()) : nullptr;
  }
  // Needs an open dialog. Returns null when no button is visible, and reports a failure if a
  // second visible one turns up.
  QPushButton* onlyButton() const {
    settle();  // new button rows show once their layout has run
    const QList<QPushButton*> buttons = dialog()->body()->actionArea()->findChildren<QPushButton*>();
    QPushButton* shown = nullptr;
    for (QPushButton* candidate : buttons) {
      if (!candidate->isVisibleTo(dialog())) continue;  // rows being replaced go away later
      EXPECT_EQ(shown, nullptr) << "more than one button";
      shown = candidate;
    }
    return shown;
  }
  static void deliver() { QCoreApplication::sendPostedEvents(); }

  // Declared before lib, so it is destroyed after it and the client never outlives its engine.
  test_support::FakeEngine fake;
  EngineLib lib;
  int64_t port = 0;
  int actionRuns = 0;
};

TEST_F(FcSceneSplitProgressDialogTest, ShowsItemsThenRunsTheCompletionActionAndClosesWithTrue) {
  QCoro::Task<bool> shown = open([this]() -> QCoro::Task<> {
    ++actionRuns;
    co_return;
  });
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->body()->messageLabel()->text(), QStringLiteral("正在处理…"));
  ASSERT_NE(onlyButton(), nullptr);
  EXPECT_EQ(onlyButton()->text(), QStringLiteral("取消"));
  EXPECT_FALSE(onlyButton()->isEnabled()) << "the split cannot be cancelled";

  struct Step {
    double sent;
    double shown;
  };
  // Values outside the range are limited for display: 1.5 shows as 1 and -0.5 as 0.
  for (const Step step : {Step{0.25, 0.25}, Step{1.5, 1}, Step{-0.5, 0}}) {
    ASSERT_TRUE(fake.post(port, item(step.sent, "正在分析场景")));
    deliver();
    EXPECT_DOUBLE_EQ(dialog()->progress(), step.shown);
    EXPECT_EQ(dialog()->body()->messageLabel()->text(), QStringLiteral("正在分析场景"));
  }
  EXPECT_EQ(actionRuns, 0) << "the action ran before the stream ended";
  // The close message ends the stream without an error; only then may the action run, and the
  // dialog closes after it.
  ASSERT_TRUE(fake.post(port, test_support::closeMessage()));
  EXPECT_TRUE(test_support::runUntilDone(std::move(shown)));
  EXPECT_EQ(actionRuns, 1);
  EXPECT_EQ(openDialog(), nullptr);
}

// Two ways lead to the same failed state. An error on the stream means the action never runs,
// while a clean end runs it once and its exception supplies the text.
TEST_F(FcSceneSplitProgressDialogTest, AFailureStaysOnScreenUntilCloseWhichReturnsFalse) {
  struct Case {
    const char* name;
    bool streamFails;
    QString text;
    int actionRuns;
  };
  const Case cases[] = {
      {"engine error on the stream", true, QStringLiteral("场景模型加载失败"), 0},
      {"completion action fails", false, QStringLiteral("保存场景失败"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rounds share the fixture, so the count starts over.
    actionRuns = 0;
    QCoro::Task<bool> shown = open([this]() -> QCoro::Task<> {
      ++actionRuns;
      throw std::runtime_error("保存场景失败");
      // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
      // the call itself instead of travelling through the task.
      co_return;
    });
    ASSERT_TRUE(fake.post(port, item(0.5, "正在分析场景")));
    ASSERT_TRUE(fake.post(port, c.streamFails ? test_support::errorMessage(c.text.toStdString())
                                              : test_support::closeMessage()));
    deliver();
    ASSERT_NE(dialog(), nullptr) << "a failure closed the dialog";
    EXPECT_EQ(actionRuns, c.actionRuns);
    EXPECT_EQ(dialog()->errorText(), c.text);
    EXPECT_FALSE(dialog()->isRunning());
    EXPECT_EQ(dialog()->body()->messageLabel()->text(), c.text);
    EXPECT_FALSE(dialog()->body()->indicator()->isVisibleTo(dialog())) << "the progress stays after a failure";
    QPushButton* close = onlyButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    QTest::mouseClick(close, Qt::LeftButton);
    // Comes after the click, since the task does not end while the failure is on screen.
    EXPECT_FALSE(test_support::runUntilDone(std::move(shown)));
    flushDeletes();
  }
}

TEST_F(FcSceneSplitProgressDialogTest, ADialogThatGoesAwayReleasesTheStream) {
  QCoro::Task<bool> shown = open([this]() -> QCoro::Task<> {
    ++actionRuns;
    co_return;
  });
  window.reset();  // the window and its dialog go away mid-split
  flushDeletes();
  // The task must still end, with false, although no button was pressed and the dialog no longer
  // exists.
  EXPECT_FALSE(test_support::runUntilDone(std::move(shown)));
  // A post to a port nobody listens on returns false, which shows that the stream was given up.
  EXPECT_FALSE(fake.post(port, item(0.5, "正在分析场景"))) << "the stream still listens";
  EXPECT_EQ(actionRuns, 0);
}

}  // namespace
