// The start-clustering question and the model download dialog on their own, in a shown window: their
// texts, their choices and what they hand back, a download that succeeds, fails, knows no sizes or is
// cancelled before it began.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include "face_cluster_page/open_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_progress_dialog.h"
#include "page/component/model_download/model_download_dialog.h"
#include "face_cluster/page/component/start_clustering_confirm_dialog.h"
#include "run_until_done.h"
#include "service/ai_model/model_downloader.h"
#include "support/manual_clock.h"

namespace fc_page_test {
namespace {

// Gives each test its own shown window and looks dialogs up through it. Teardown has an order: the
// window goes first and takes its child dialogs along, then the deletions still posted are
// delivered, so no dialog closed by one test lingers into the next.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window = shownTestWindow(); }
  void TearDown() override {
    window.reset();
    // Deferred deletions normally wait for an event loop to come round, and none runs between
    // tests, so they are delivered by hand; the null receiver means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <class Dialog>
  Dialog* openDialog() const {
    // The lookup skips a dialog whose route has finished, so one that is closed but not yet
    // deleted already counts as gone.
    return openDialogOver<Dialog>(*window);
  }
  std::unique_ptr<QWidget> window;
};

// ---- the start-clustering question ----

struct Confirmed {
  // One entry per call of the confirm callback, so the length of the list also tells how often the
  // question confirmed.
  bool filterPassersby;
  double threshold;
  // Sampled inside the callback itself; read after the task had ended it would say nothing about
  // which came first, the closing or the callback.
  bool dialogStillOpen;
};

class StartQuestionTest : public WindowTest {
 protected:
  // Opens the question and returns it without running an event loop: the coroutine runs up to its
  // first wait during the call, and by then the dialog must be open. The result is null if it is
  // not, which the tests check before using it.
  StartClusteringConfirmDialog* ask() {
    asking.emplace(StartClusteringConfirmDialog::ask(window.get(), [this](bool filter, double threshold) {
      confirmed.push_back({filter, threshold, openDialog<StartClusteringConfirmDialog>() != nullptr});
    }));
    return openDialog<StartClusteringConfirmDialog>();
  }
  // Holds the running question. A test moves the task out to wait for it, which leaves a spent
  // task here until the next ask() replaces it, so each ask() can be awaited once.
  std::optional<QCoro::Task<>> asking;
  std::vector<Confirmed> confirmed;
};

TEST_F(StartQuestionTest, ShowsItsTextsWithTheLoosestFilterAndNoPasserByFilterChosen) {
  StartClusteringConfirmDialog* question = ask();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title(), QStringLiteral("是否立即开始分片？"));
  QStringList labels;
  // Collects the labels below the body at any depth, and the comparison is with the whole list in
  // order, so an extra or moved label fails the test as well.
  for (const QLabel* label : question->body()->findChildren<QLabel*>()) labels.append(label->text());
  EXPECT_EQ(labels, (QStringList{QStringLiteral("过滤低质量人脸："), QStringLiteral("过滤路人：")}));
  const QStringList options{QStringLiteral("宽松"), QStringLiteral("适中"), QStringLiteral("严格")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(question->qualityButton(i)->text(), options[i]);
    // Checks the two unchosen buttons too, so that exactly one quality option is on.
    EXPECT_EQ(question->qualityButton(i)->isChecked(), i == 0);
  }
  EXPECT_EQ(question->passersbyButton(0)->text(), QStringLiteral("不过滤"));
  EXPECT_EQ(question->passersbyButton(1)->text(), QStringLiteral("过滤"));
  EXPECT_TRUE(question->passersbyButton(0)->isChecked());
  EXPECT_FALSE(question->passersbyButton(1)->isChecked());
  EXPECT_EQ(question->cancelButton()->text(), QStringLiteral("取消"));
  EXPECT_EQ(question->startButton()->text(), QStringLiteral("立即分片"));
  EXPECT_TRUE(question->cancelButton()->isEnabled());
  EXPECT_TRUE(question->startButton()->isEnabled());
  EXPECT_LE(question->sizeHint().width(), StartClusteringConfirmDialog::kMaxWidth);
}

TEST_F(StartQuestionTest, EveryChoiceHandsOnItsOwnValuesAfterTheQuestionHasClosed) {
  // Clicks are button positions, made in the order given. Empty lists test the defaults, {2, 0}
  // goes to the strictest and back to 0.1, and {1, 1} clicks a button already chosen, which must
  // keep it chosen and not switch it off.
  struct Case {
    std::vector<int> qualityClicks;
    std::vector<int> passersbyClicks;
    double threshold;
    bool filter;
  };
  const Case cases[] = {
      {{}, {}, 0.1, false},          {{1}, {}, 0.4, false},    {{2}, {1}, 0.7, true},
      {{2, 0}, {1, 0}, 0.1, false},  {{1, 1}, {1, 1}, 0.4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.qualityClicks) + testing::PrintToString(c.passersbyClicks));
    // Both the list and the question start afresh in each round, so the single entry expected
    // below can only come from this round's click.
    confirmed.clear();
    StartClusteringConfirmDialog* question = ask();
    ASSERT_NE(question, nullptr);
    for (int position : c.qualityClicks) question->qualityButton(position)->click();
    for (int position : c.passersbyClicks) question->passersbyButton(position)->click();
    // An exact comparison of doubles is fine here, because the threshold is handed through and
    // never calculated.
    EXPECT_EQ(question->faceQualityThreshold(), c.threshold);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(question->qualityButton(i)->isChecked(), StartClusteringConfirmDialog::kQualityThresholds[i] == c.threshold);
    EXPECT_EQ(question->passersbyButton(1)->isChecked(), c.filter);
    question->startButton()->click();
    // The click only sets the closing off; the callback's record is examined once the whole task
    // has ended.
    test_support::runUntilDone(std::move(*asking));
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].threshold, c.threshold);
    EXPECT_EQ(confirmed[0].filterPassersby, c.filter);
    EXPECT_FALSE(confirmed[0].dialogStillOpen) << "the dialog closes first";
    // Deletes this round's closed dialog before the next round opens another over the same window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(StartQuestionTest, CancelAndEscapeStartNothingAndTheNextOpeningStartsFromTheDefaults) {
  StartClusteringConfirmDialog* question = ask();
  // Moves the choice away from the default before cancelling; without this click the 0.1 expected
  // at the next opening would prove nothing.
  question->qualityButton(2)->click();
  question->cancelButton()->click();
  test_support::runUntilDone(std::move(*asking));

  question = ask();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->faceQualityThreshold(), 0.1) << "nothing is remembered between openings";
  // The key goes to the route that carries the question, not to the question widget itself.
  QTest::keyClick(DialogRoute::of(question), Qt::Key_Escape);
  test_support::runUntilDone(std::move(*asking));
  // Covers both ways out at once, since the list is not cleared between the cancel and the Escape.
  EXPECT_TRUE(confirmed.empty());
}

// ---- the model download dialog ----

constexpr qint64 kStepMs = 10;
// Binary megabytes, 1024 × 1024 bytes: the 3.5 MB in the expected texts are 3670016 bytes.
constexpr qint64 kMegabyte = 1048576;

// The download as the dialog sees it: one record per step of the manual clock, then the end or a failure;
// like the downloader, it asks whether to stop before each record and then fails with its cancel error.
struct DownloadScript {
  std::vector<DownloadProgress> records;
  // Empty for a download that ends normally; otherwise the message thrown after the last record.
  std::optional<QString> failure;
  bool stoppedOnCancel = false;
  // Set when the script gets past its last wait, even if it then throws its failure, so it means
  // "ran to the end" and not "succeeded".
  bool finished = false;
};

// Takes its arguments by value because a coroutine outlives the call that creates it: the copies
// live in its frame, while references could dangle after the first wait. With n records it needs n
// + 1 steps of the clock, the last one for the end or the failure.
QCoro::AsyncGenerator<DownloadProgress> scriptedDownload(std::shared_ptr<ManualClock> clock,
                                                         std::shared_ptr<DownloadScript> script,
                                                         std::function<bool()> shouldCancel) {
  for (DownloadProgress record : script->records) {
    co_await clock->sleepFor(kStepMs);
    // Asked after the wait and before the record is handed over, so a cancel made during the wait
    // is noticed at the next step and that record is never seen.
    if (shouldCancel()) {
      script->stoppedOnCancel = true;
      throw ModelDownloadException(QStringLiteral("下载已取消"));
    }
    co_yield record;
  }
  co_await clock->sleepFor(kStepMs);
  script->finished = true;
  if (script->failure) throw ModelDownloadException(*script->failure);
}

// The total comes before the downloaded bytes. Both are qint64, so swapping them compiles
// silently: record(2, 1, 4 MB, 3.5 MB) is one of two files done and 3.5 of 4 MB.
DownloadProgress record(int files, int done, qint64 total, qint64 downloaded) {
  DownloadProgress progress;
  progress.totalFiles = files;
  progress.completedFiles = done;
  progress.totalBytes = total;
  progress.downloadedBytes = downloaded;
  return progress;
}

class ModelDownloadDialogTest : public WindowTest {
 protected:
  // Starts the dialog on a scripted download and returns it before the clock has moved, so the
  // caller sees it still preparing.
  ModelDownloadDialog* open(std::vector<DownloadProgress> records, std::optional<QString> failure = std::nullopt) {
    script = std::make_shared<DownloadScript>(DownloadScript{std::move(records), std::move(failure)});
    MissingModelFiles files{{QStringLiteral("http://models/a.onnx"), QStringLiteral("/m/a.onnx")}};
    // Captures copies of the shared pointers, so clock and script stay alive for a download that
    // outlasts its dialog. The file list is ignored, which means the URL above is never fetched.
    ModelDownloadRun run = [clock = clock, script = script](MissingModelFiles, std::function<bool()> shouldCancel) {
      return scriptedDownload(clock, script, std::move(shouldCancel));
    };
    answer.emplace(ModelDownloadDialog::show(window.get(), QStringLiteral("闭眼检测"), files, run));
    return openDialog<ModelDownloadDialog>();
  }
  // Moving the clock wakes the script from one wait; processing events then lets whatever was
  // queued by that reach the dialog before the test looks at it.
  void step() {
    clock->advanceBy(kStepMs);
    QCoreApplication::processEvents();
  }
  // Waits for the dialog's answer and uses up the task, so call it once per open() and only after
  // the click that closes the dialog.
  bool answered() { return test_support::runUntilDone(std::move(*answer)); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<DownloadScript> script;
  std::optional<QCoro::Task<bool>> answer;
};

TEST_F(ModelDownloadDialogTest, FollowsTheDownloadInMegabytesAndAnswersTrueAfterSuccessAndConfirm) {
  ModelDownloadDialog* dialog = open({record(2, 0, 0, 0), record(2, 0, 4 * kMegabyte, kMegabyte),
                                      record(2, 1, 4 * kMegabyte, 3 * kMegabyte + kMegabyte / 2)});
  ASSERT_NE(dialog, nullptr);
  // The title carries an invisible zero-width non-joiner after the closing bracket; the comparison
  // fails if it is lost.
  EXPECT_EQ(dialog->title(), QStringLiteral("首次使用「闭眼检测」\u200C需下载资源文件"));
  struct Seen {
    ModelDownloadDialog::State state;
    QString line;
    QString button;
    // Empty when the ring has no value to show, which differs from 0.0: a download that has begun
    // with an unknown total already shows 0.0.
    std::optional<double> ring;
  };
  const Seen expected[] = {
      {ModelDownloadDialog::State::Preparing, QStringLiteral("正在准备下载..."), QStringLiteral("取消"), std::nullopt},
      {ModelDownloadDialog::State::Downloading, QStringLiteral("0.0 MB / ? MB"), QStringLiteral("取消"), 0.0},
      {ModelDownloadDialog::State::Downloading, QStringLiteral("1.0 MB / 4.0 MB"), QStringLiteral("取消"), 25.0},
      {ModelDownloadDialog::State::Downloading, QStringLiteral("3.5 MB / 4.0 MB"), QStringLiteral("取消"), 87.5},
      {ModelDownloadDialog::State::Succeeded, QStringLiteral("所需资源文件下载完成！"), QStringLiteral("确定"), std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    // The first row is checked before the clock moves. The four steps after it bring the three
    // records and then the end.
    if (i > 0) step();
    EXPECT_EQ(dialog->state(), expected[i].state);
    EXPECT_EQ(dialog->statusLine()->text(), expected[i].line);
    EXPECT_EQ(dialog->button()->text(), expected[i].button);
    const bool running = expected[i].state == ModelDownloadDialog::State::Preparing ||
                         expected[i].state == ModelDownloadDialog::State::Downloading;
    EXPECT_EQ(dialog->indicator()->isVisibleTo(dialog), running);
    if (running) {
      // The ring follows bytes, not files: 1 of 4 MB gives 25, and 3.5 of 4 MB gives 87.5 although
      // only one of two files is complete.
      EXPECT_EQ(dialog->indicator()->ring()->value(), expected[i].ring);
    }
    EXPECT_FALSE(dialog->errorBox()->isVisibleTo(dialog));
  }
  // Success alone does not answer; the dialog stays open until its button is clicked.
  dialog->button()->click();
  EXPECT_TRUE(answered());
}

TEST_F(ModelDownloadDialogTest, AFailureShowsTheDownloadersMessageAndClosingAnswersFalse) {
  ModelDownloadDialog* dialog = open({record(3, 0, 3 * kMegabyte, 0), record(3, 1, 3 * kMegabyte, kMegabyte)},
                                     QStringLiteral("下载 b.onnx 失败: 网络错误"));
  // Two steps for the two records and a third for the failure thrown after them.
  for (int i = 0; i < 3; ++i) step();
  ASSERT_EQ(dialog->state(), ModelDownloadDialog::State::Failed);
  EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("下载失败"));
  EXPECT_TRUE(dialog->errorBox()->isVisibleTo(dialog));
  EXPECT_EQ(dialog->errorBox()->text(), QStringLiteral("下载 b.onnx 失败: 网络错误"));
  EXPECT_EQ(dialog->body()->minimumHeight(), ModelDownloadDialog::kFailureBodyHeight);
  EXPECT_EQ(dialog->button()->text(), QStringLiteral("关闭"));
  dialog->button()->click();
  EXPECT_FALSE(answered());
}

TEST_F(ModelDownloadDialogTest, CancelBeforeTheFirstRecordAnswersFalseAtOnceAndTheDownloadStopsAtItsNextCheck) {
  ModelDownloadDialog* dialog = open({record(1, 0, kMegabyte, 0), record(1, 1, kMegabyte, kMegabyte)});
  ASSERT_EQ(dialog->button()->text(), QStringLiteral("取消"));
  dialog->button()->click();
  // The answer comes while the clock stands still, so the dialog does not wait for the download to
  // notice the cancel.
  EXPECT_FALSE(answered());
  EXPECT_EQ(openDialog<ModelDownloadDialog>(), nullptr);
  // Really deletes the dialog before the script wakes, so the cancel check it then makes has to
  // work without the dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  step();
  EXPECT_TRUE(script->stoppedOnCancel);
  EXPECT_FALSE(script->finished);
}

TEST_F(ModelDownloadDialogTest, NothingToFetchEndsInSuccess) {
  ModelDownloadDialog* dialog = open({});
  // With no records the loop is skipped and a single wait remains, so one step reaches the end.
  step();
  EXPECT_EQ(dialog->state(), ModelDownloadDialog::State::Succeeded);
  dialog->button()->click();
  EXPECT_TRUE(answered());
}

}  // namespace
}  // namespace fc_page_test
