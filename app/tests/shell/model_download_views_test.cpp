// The prompt and the progress panel of on-demand model downloads over a download service on a scripted
// HTTP client: starting, the already-complete case, failure, progress and cancellation.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "models/fake_model_http.h"
#include "page/component/model_download/model_download_progress_panel.h"
#include "page/component/model_download/model_download_prompt.h"
#include "service/ai_model/model_download_service.h"
#include "shell_dialog_fixture.h"

namespace shell_test {
namespace {

using model_test::FakeModelHttp;

// Checks the text form of a progress value on its own, then drives the prompt and the panel as
// widgets. Both are given the same service and the same task key, so they meet only in the
// service: the prompt's button starts a run and the panel shows it and can cancel it. The fixture
// scripts the HTTP answers and the list of missing files, and settle() lets the pending work run
// before a test looks at the result.
TEST(ModelDownloadProgressLineTest, PercentageAndSizesWhenKnown) {
  DownloadProgress bytes;
  bytes.totalFiles = 2;
  bytes.totalBytes = 3 * 1048576;
  // 1048576 + 104858 is 1.1 MB out of 3.0, and 1153434 / 3145728 gives 36.7%. The second value
  // sets no byte total, so its percentage comes from the file count, 1 of 4, and no sizes are
  // shown.
  bytes.downloadedBytes = 1048576 + 104858;
  DownloadProgress counts;
  counts.totalFiles = 4;
  counts.completedFiles = 1;
  const std::vector<std::pair<std::optional<DownloadProgress>, QString>> cases = {
      {std::nullopt, QStringLiteral("0.0%")},
      {bytes, QStringLiteral("36.7%  ·  1.1 / 3.0 MB")},
      {counts, QStringLiteral("25.0%")},
  };
  for (const auto& [progress, line] : cases) EXPECT_EQ(modelDownloadProgressLine(progress), line);
}

class ModelDownloadViewsTest : public ShellDialogTest {
 protected:
  ModelDownloadViewsTest() {
    http.files.insert(url("x2"), {.body = "x2x2x2x2", .chunkSize = 4});
    http.files.insert(url("x4"), {.body = "x4x4", .chunkSize = 4});
  }
  static QString url(const char* name) { return QStringLiteral("https://h.test/model/real_esrgan/") + QLatin1String(name); }
  MissingModelFiles missing() const {
    return {{url("x2"), models.filePath(QStringLiteral("x2"))}, {url("x4"), models.filePath(QStringLiteral("x4"))}};
  }
  std::unique_ptr<ModelDownloadPrompt> prompt() {
    ModelDownloadPromptOptions options;
    options.taskId = kKey;
    options.message = QStringLiteral("首次使用图像超分需下载模型文件");
    options.hint = QStringLiteral("下载完成后可导入照片（jpg,png）");
    options.loadMissingFiles = [this]() -> QCoro::Task<MissingModelFiles> {
      ++loads;
      // Read when the button is pressed, not when the prompt is built, so a test can change the
      // list between two presses.
      co_return nextMissing;
    };
    options.onAlreadyComplete = [this] { ++alreadyComplete; };
    // The view has both a Qt parent and a unique_ptr. The unique_ptr must go first, as a local in
    // a test body does; a window deleted earlier would delete its child too.
    auto view = std::make_unique<ModelDownloadPrompt>(std::move(options), service, window.get());
    view->show();
    return view;
  }

  const QString kKey = QStringLiteral("super_resolution");
  QTemporaryDir models;
  FakeModelHttp http;
  // Built on http, so it must stay declared after it.
  ModelDownloadService service{http};
  MissingModelFiles nextMissing;
  int loads = 0;
  int alreadyComplete = 0;
};

TEST_F(ModelDownloadViewsTest, NothingMissingCallsTheOwnerAndStartsNoTask) {
  auto view = prompt();
  EXPECT_TRUE(view->downloadButton()->isEnabled());
  EXPECT_FALSE(view->failureLine()->isVisible());
  view->downloadButton()->click();
  settle();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(alreadyComplete, 1);
  EXPECT_FALSE(service.snapshotOf(kKey));
}

TEST_F(ModelDownloadViewsTest, PanelFollowsTheRunAndCancellingBringsThePromptBack) {
  // With the gate closed the run stays at zero bytes, which keeps the 0.0% checks below stable.
  http.gate.open = false;
  nextMissing = missing();
  auto view = prompt();
  ModelDownloadProgressPanel panel(kKey, service, window.get());
  panel.show();
  EXPECT_FALSE(panel.showsProgress());
  view->downloadButton()->click();
  settle();
  ASSERT_TRUE(service.isDownloading(kKey));
  EXPECT_TRUE(panel.showsProgress());
  EXPECT_TRUE(panel.progressLine()->isVisible());
  EXPECT_TRUE(panel.progressLine()->text().startsWith(QStringLiteral("0.0%")));
  EXPECT_EQ(panel.progressBar()->value(), 0);

  // A panel built later (the page reopened) shows the same run.
  ModelDownloadProgressPanel reopened(kKey, service, window.get());
  EXPECT_TRUE(reopened.showsProgress());
  EXPECT_EQ(reopened.progressLine()->text(), panel.progressLine()->text());

  panel.cancelButton()->click();
  // Opened only after the cancel, so the held request can end and settle() sees the final state.
  http.gate.openNow();
  settle();
  // A cancelled run leaves no snapshot, while the successful one in the next test keeps its own.
  EXPECT_FALSE(service.snapshotOf(kKey));
  EXPECT_FALSE(panel.showsProgress());
  EXPECT_FALSE(view->failureLine()->isVisible());
}

TEST_F(ModelDownloadViewsTest, FailedRunShowsTheFailureLineAndAPressStartsAFreshRun) {
  http.files[url("x4")].getStatus = 500;
  nextMissing = missing();
  auto view = prompt();
  view->downloadButton()->click();
  settle();
  ASSERT_TRUE(service.isFailed(kKey));
  EXPECT_TRUE(view->failureLine()->isVisible());
  EXPECT_EQ(view->failureLine()->text(), QStringLiteral("下载失败，请重试"));

  http.files[url("x4")].getStatus = 200;
  // Only x4 is listed for the second press; loads reaching 2 shows that the list is asked for
  // again.
  nextMissing = {{url("x4"), models.filePath(QStringLiteral("x4"))}};
  view->downloadButton()->click();
  settle();
  EXPECT_EQ(loads, 2);
  const std::optional<ModelDownloadTaskSnapshot> snapshot = service.snapshotOf(kKey);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->status, ModelDownloadStatus::Success);
  EXPECT_FALSE(view->failureLine()->isVisible());
}

}  // namespace
}  // namespace shell_test
