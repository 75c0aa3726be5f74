// On-demand download tasks: one run per key, joining, cancellation, failure and a fresh start.
#include <gtest/gtest.h>

#include "models/fake_model_http.h"
#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_download_service.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

class ModelDownloadServiceTest : public ModelFilesTest {
 protected:
  // Bodies of 8 and 4 bytes in chunks of 4 arrive as three chunks and make 12 bytes, the total the
  // progress check below expects.
  ModelDownloadServiceTest() {
    _http.files.insert(url("x2"), {.body = "x2x2x2x2", .chunkSize = 4});
    _http.files.insert(url("x4"), {.body = "x4x4", .chunkSize = 4});
  }
  static QString url(const char* name) { return QStringLiteral("https://h/model/real_esrgan/") + QLatin1String(name); }
  MissingModelFiles files() const {
    return {{url("x2"), downloadedDir() + QStringLiteral("/real_esrgan/x2")}, {url("x4"), downloadedDir() + QStringLiteral("/real_esrgan/x4")}};
  }
  // Starts a run and gives back a task that reports its result.
  QCoro::Task<bool> start(const QString& key, MissingModelFiles missing) { return _service.startDownload(key, std::move(missing)); }

  // Declared before _service, which is constructed from it: members are built in this order and
  // destroyed in reverse.
  FakeModelHttp _http;
  ModelDownloadService _service{_http};
  const QString _key = QStringLiteral("super_resolution");
};

// Having nothing to fetch counts as success. changed must stay silent, since a listener would find
// no task under the key.
TEST_F(ModelDownloadServiceTest, EmptyMapSucceedsWithoutATask) {
  int changes = 0;
  QObject::connect(&_service, &ModelDownloadService::changed, [&] { ++changes; });
  EXPECT_TRUE(runUntilDone(start(_key, {})));
  EXPECT_FALSE(_service.snapshotOf(_key));
  EXPECT_EQ(changes, 0);
}

// The task outlives its run: the snapshot still gives the last progress, 8 + 4 = 12 bytes, when
// isDownloading is already false.
TEST_F(ModelDownloadServiceTest, FinishedRunKeepsASuccessfulTaskWithItsLastProgress) {
  int changes = 0;
  QObject::connect(&_service, &ModelDownloadService::changed, [&] { ++changes; });
  EXPECT_TRUE(runUntilDone(start(_key, files())));
  const std::optional<ModelDownloadTaskSnapshot> snapshot = _service.snapshotOf(_key);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->status, ModelDownloadStatus::Success);
  EXPECT_DOUBLE_EQ(snapshot->overallProgress(), 1.0);
  EXPECT_EQ(snapshot->progress->downloadedBytes, 12);
  EXPECT_FALSE(_service.isDownloading(_key));
  EXPECT_FALSE(_service.isFailed(_key));
  // Only a lower bound, so the test does not depend on the exact number of signals per run.
  EXPECT_GT(changes, 3);
  EXPECT_EQ(readFile(downloadedDir() + QStringLiteral("/real_esrgan/x2")), "x2x2x2x2");
}

TEST_F(ModelDownloadServiceTest, SecondStartJoinsTheRunInFlight) {
  // The closed gate keeps the first run in flight until the second start has arrived. Otherwise
  // the first might end early and the second would be a fresh run.
  _http.gate.open = false;
  std::optional<bool> first;
  std::optional<bool> second;
  // The closure is named because the coroutine uses its captures until it ends, so it has to
  // outlive runUntilDone.
  auto both = [&]() -> QCoro::Task<> {
    // A QCoro task runs at once up to its first suspension, so the download is registered before
    // anything is awaited.
    auto firstRun = start(_key, files());
    EXPECT_TRUE(_service.isDownloading(_key));
    const std::optional<ModelDownloadTaskSnapshot> snapshot = _service.snapshotOf(_key);
    EXPECT_TRUE(snapshot && snapshot->status == ModelDownloadStatus::Downloading);
    // Brings a different file, which is ignored: a run is joined by key alone, so no request for
    // "other" goes out.
    auto secondRun = start(_key, {{url("other"), downloadedDir() + QStringLiteral("/other")}});
    // Has to come before the co_await below, which would otherwise wait for a run held at the
    // gate.
    _http.gate.openNow();
    first = co_await firstRun;
    second = co_await secondRun;
  };
  runUntilDone(both());
  EXPECT_EQ(first, true);
  EXPECT_EQ(second, true);
  EXPECT_EQ(_http.countOf("GET " + url("x2")), 1);
  EXPECT_EQ(_http.countOf("HEAD " + url("other")), 0);
}

TEST_F(ModelDownloadServiceTest, CancellingRemovesTheTask) {
  _http.gate.open = false;
  std::optional<bool> result;
  auto cancelInFlight = [&]() -> QCoro::Task<> {
    auto run = start(_key, files());
    // Cancelled while the run still waits at the gate. Once that opens, the run ends with false
    // rather than an exception, and its task is gone instead of being kept as failed.
    _service.cancelDownload(_key);
    _http.gate.openNow();
    result = co_await run;
  };
  runUntilDone(cancelInFlight());
  EXPECT_EQ(result, false);
  EXPECT_FALSE(_service.snapshotOf(_key));
  EXPECT_FALSE(_service.isDownloading(_key));
  EXPECT_FALSE(_service.isFailed(_key));
  EXPECT_FALSE(exists(downloadedDir() + QStringLiteral("/real_esrgan/x2")));
}

TEST_F(ModelDownloadServiceTest, FailedRunIsKeptAsFailedAndAFreshStartRunsAgain) {
  _http.files[url("x4")].getStatus = 503;
  EXPECT_FALSE(runUntilDone(start(_key, files())));
  EXPECT_TRUE(_service.isFailed(_key));
  // The file finished before the failure stays; the new run only needs the other one.
  EXPECT_EQ(readFile(downloadedDir() + QStringLiteral("/real_esrgan/x2")), "x2x2x2x2");
  _http.files[url("x4")].getStatus = 200;
  _http.gate.open = false;
  auto retry = [&]() -> QCoro::Task<bool> {
    auto run = start(_key, {{url("x4"), downloadedDir() + QStringLiteral("/real_esrgan/x4")}});
    EXPECT_TRUE(_service.isDownloading(_key));
    // The new run replaces the failed task as soon as it starts, not when it succeeds.
    EXPECT_FALSE(_service.isFailed(_key));
    _http.gate.openNow();
    co_return co_await run;
  };
  EXPECT_TRUE(runUntilDone(retry()));
  EXPECT_EQ(_service.snapshotOf(_key)->status, ModelDownloadStatus::Success);
}

TEST_F(ModelDownloadServiceTest, KeysRunIndependently) {
  _http.gate.open = false;
  auto two = [&]() -> QCoro::Task<> {
    auto first = start(_key, files());
    // Fetches a URL that the first run also wants, but to another destination, so cancelling the
    // first must not take this transfer away.
    auto second = start(QStringLiteral("portrait_matting"), {{url("x4"), downloadedDir() + QStringLiteral("/pm/x4")}});
    _service.cancelDownload(_key);
    _http.gate.openNow();
    EXPECT_FALSE(co_await first);
    EXPECT_TRUE(co_await second);
  };
  runUntilDone(two());
  EXPECT_FALSE(_service.snapshotOf(_key));
  EXPECT_EQ(_service.snapshotOf(QStringLiteral("portrait_matting"))->status, ModelDownloadStatus::Success);
}

}  // namespace
}  // namespace model_test
