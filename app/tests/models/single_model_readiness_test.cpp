// A single-model page's readiness against a scripted check and a download service over in-memory files: what
// the empty area shows while checking, with the files complete or missing and while the key downloads; the
// background load once complete (its failure ignored, none after a download); the check again after a
// successful download; a readiness gone before its check answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <optional>
#include <stdexcept>

#include "models/fake_model_http.h"
#include "models/model_files_fixture.h"
#include "page/component/model_download/single_model_readiness.h"
#include "run_until_done.h"
#include "service/ai_model/model_download_service.h"
#include "utils/shared_completion.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

// Each test steers the readiness through the flags and the gate below and reads the outcome from
// the counters. The callbacks point back at this fixture, so a readiness has to be destroyed
// before it; the tests keep theirs in a local variable.
class SingleModelReadinessTest : public ModelFilesTest {
 protected:
  SingleModelReadinessTest() { _http.files.insert(url(), {.body = "x4x4x4x4", .chunkSize = 4}); }

  static QString url() { return QStringLiteral("https://h/model/real_esrgan/RealESRGAN_x4.onnx"); }
  MissingModelFiles missing() const {
    return {{url(), downloadedDir() + QStringLiteral("/real_esrgan/RealESRGAN_x4.onnx")}};
  }

  // The key is read anew at each call, which lets a test switch to another key while a download
  // runs.
  std::unique_ptr<SingleModelReadiness> makeReadiness() {
    return std::make_unique<SingleModelReadiness>(SingleModelReadinessDeps{
        .downloads = _service,
        .downloadKey = [this] { return key; },
        // Coroutines of the fixture, not of the lambdas: the readiness may go before they answer.
        .check = [this] { return scriptedCheck(); },
        .load = [this] { return scriptedLoad(); },
        .redraw = [this] { ++redraws; },
    });
  }

  // Counts checks that were started, not finished. The flags are read after the gate, so their
  // values when it opens decide the answer; without a gate the check does not wait.
  QCoro::Task<ModelCheckResult> scriptedCheck() {
    ++checks;
    if (checkGate) {
      auto waiting = SharedCompletion::wait(checkGate);
      co_await waiting;
    }
    if (checkFails) throw std::runtime_error("无法读取模型目录");
    ModelCheckResult result{.missingFiles = filesComplete ? MissingModelFiles{} : missing()};
    co_return result;
  }
  QCoro::Task<> scriptedLoad() {
    // Counted before the failure, so a load that throws still shows up as one attempt.
    ++loads;
    if (loadFails) throw std::runtime_error("模型加载失败");
    co_return;
  }

  // Runs the events already queued, for at most 50 ms; this is the turn in which a background load
  // gets its chance.
  static void drainEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

  FakeModelHttp _http;
  // Built from _http, so it must stay declared after it.
  ModelDownloadService _service{_http};
  QString key = QStringLiteral("super_resolution");
  bool filesComplete = false;
  bool checkFails = false;
  bool loadFails = false;
  std::shared_ptr<SharedCompletion> checkGate;
  int checks = 0;
  int loads = 0;
  int redraws = 0;
};

TEST_F(SingleModelReadinessTest, CompleteFilesShowTheImportBoxAndLoadOnTheNextTurnIgnoringAFailure) {
  for (const bool loadFailure : {false, true}) {
    SCOPED_TRACE(loadFailure);
    filesComplete = true;
    loadFails = loadFailure;
    // Both passes share the fixture, so the count of the first has to be cleared.
    loads = 0;
    checkGate = std::make_shared<SharedCompletion>();
    const std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
    // The task runs at once up to the closed gate, which is why the view can be read as Checking
    // before anything awaits it.
    QCoro::Task<> entering = readiness->enter();
    EXPECT_EQ(readiness->view(), ModelReadinessView::Checking);
    checkGate->complete();
    runUntilDone(std::move(entering));
    EXPECT_EQ(readiness->view(), ModelReadinessView::ImportBox);
    EXPECT_TRUE(readiness->modelsComplete());
    EXPECT_EQ(loads, 0) << "the load waits for the next turn of the event loop";
    drainEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(readiness->view(), ModelReadinessView::ImportBox);
  }
}

TEST_F(SingleModelReadinessTest, MissingFilesShowThePromptAndLoadNothing) {
  const std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
  runUntilDone(readiness->enter());
  // Gives a wrongly queued load the chance to run, so that the zero below means something.
  drainEvents();
  EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadPrompt);
  EXPECT_FALSE(readiness->modelsComplete());
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(runUntilDone(readiness->missingFiles()), missing());
}

TEST_F(SingleModelReadinessTest, TheKeysDownloadShowsProgressThenItsSuccessChecksAgainWithoutLoading) {
  const std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
  runUntilDone(readiness->enter());
  // With the gate closed the download stands still while the views are compared.
  _http.gate.open = false;
  std::optional<bool> downloaded;
  // Kept in a named variable because the coroutine reaches its captures through the lambda object,
  // which must live until the run is done.
  auto downloading = [&]() -> QCoro::Task<> {
    auto run = _service.startDownload(key, missing());
    EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadProgress);
    key = QStringLiteral("face_restoration_parse");  // another key's page sees no download of its own
    EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadPrompt);
    key = QStringLiteral("super_resolution");
    // Set before the gate opens, so the check that follows the download finds the files complete.
    filesComplete = true;
    _http.gate.openNow();
    downloaded = co_await run;
  };
  const int checksBefore = checks;
  runUntilDone(downloading());
  drainEvents();
  // An optional left unset differs from true, so this also fails if the download never returned.
  EXPECT_EQ(downloaded, true);
  EXPECT_GT(checks, checksBefore);
  EXPECT_EQ(readiness->view(), ModelReadinessView::ImportBox);
  EXPECT_EQ(loads, 0) << "a finished download does not load the model";

  const int checksWhenComplete = checks;
  runUntilDone(readiness->onDownloadComplete());
  EXPECT_EQ(checks, checksWhenComplete) << "files known complete are not checked again";
}

TEST_F(SingleModelReadinessTest, AFailedDownloadLeavesThePrompt) {
  // Replaces only the status of the entry the constructor made. The failed download comes back as
  // false, not as an exception.
  _http.files[url()].getStatus = 500;
  const std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
  runUntilDone(readiness->enter());
  EXPECT_FALSE(runUntilDone(_service.startDownload(key, missing())));
  drainEvents();
  EXPECT_TRUE(_service.isFailed(key));
  EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadPrompt);
  EXPECT_FALSE(readiness->modelsComplete());
}

// The answer has to move both ways: files that vanish after a good check bring the prompt back.
TEST_F(SingleModelReadinessTest, ARecheckFollowsTheFilesAndAFailedCheckReachesTheCaller) {
  const std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
  runUntilDone(readiness->enter());
  filesComplete = true;
  EXPECT_TRUE(runUntilDone(readiness->recheck()));
  EXPECT_TRUE(readiness->modelsComplete());
  filesComplete = false;
  EXPECT_FALSE(runUntilDone(readiness->recheck()));
  EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadPrompt);

  // The exception must also end the checking state, or the page would keep showing Checking; the
  // view falls back to the last known answer, files missing.
  checkFails = true;
  EXPECT_THROW(runUntilDone(readiness->enter()), std::runtime_error);
  EXPECT_FALSE(readiness->checking());
  EXPECT_EQ(readiness->view(), ModelReadinessView::DownloadPrompt);
}

TEST_F(SingleModelReadinessTest, AReadinessGoneBeforeItsCheckAnswersNeitherRedrawsNorLoads) {
  // With complete files a surviving readiness would go on to load, so the zero at the end is a
  // real test.
  filesComplete = true;
  checkGate = std::make_shared<SharedCompletion>();
  std::unique_ptr<SingleModelReadiness> readiness = makeReadiness();
  QCoro::Task<> entering = readiness->enter();
  // Destroyed while enter() is suspended at the gate; the test still owns the task and finishes it
  // below.
  readiness.reset();
  // Taken after the reset, since entering may already have redrawn; only redraws from here on
  // count against it.
  const int redrawsWhenGone = redraws;
  checkGate->complete();
  runUntilDone(std::move(entering));
  drainEvents();
  EXPECT_EQ(redraws, redrawsWhenGone);
  EXPECT_EQ(loads, 0);
}

}  // namespace
}  // namespace model_test
