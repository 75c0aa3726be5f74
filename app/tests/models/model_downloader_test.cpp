// The downloader against an in-memory HTTP client: progress records, size probes, size checks, failures
// and cancellation.
#include <gtest/gtest.h>

#include "models/download_run.h"
#include "models/fake_model_http.h"
#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_metadata_manager.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

class ModelDownloaderTest : public ModelFilesTest {
 protected:
  QString url(const QString& relative) const { return QStringLiteral("https://h/model/") + relative; }
  QString destination(const QString& relative) const { return downloadedDir() + u'/' + relative; }
  // Serving a path again replaces its earlier file, which the case loops below rely on.
  void serve(const QString& relative, FakeModelFile file) { _http.files.insert(url(relative), std::move(file)); }
  MissingModelFiles filesFor(const QStringList& relatives) const {
    MissingModelFiles files;
    for (const QString& relative : relatives) files.insert(url(relative), destination(relative));
    return files;
  }
  // Runs the download to its end and gives back the progress records. A failed download comes back
  // in run.error, not as an exception.
  DownloadRun download(const QStringList& relatives, ModelDownloader::CancelCheck shouldCancel = {}) {
    return runUntilDone(collectDownload(_downloader, filesFor(relatives), std::move(shouldCancel)));
  }
  // The sizes are keyed by relative path, such as "a/one.onnx", not by URL.
  QMap<QString, qint64> recordedSizes() { return runUntilDone(ModelMetadataManager::instance().load()).fileSizes; }

  FakeModelHttp _http;
  ModelDownloader _downloader{_http};
};

// With a known total the result is downloadedBytes / totalBytes, so 50 / 200 = 0.25. Without one
// it is (completedFiles + currentFileProgress) / totalFiles, so (1 + 0.5) / 4 = 0.375.
TEST(DownloadProgressTest, OverallProgressByBytesElseByFiles) {
  const struct {
    DownloadProgress progress;
    double expected;
  } cases[] = {
      {{.totalFiles = 0}, 0.0},
      {{.totalFiles = 4, .completedFiles = 1, .currentFileProgress = 0.5}, 0.375},
      {{.totalFiles = 4, .completedFiles = 1, .currentFileProgress = 0.5, .totalBytes = 200, .downloadedBytes = 50}, 0.25},
      {{.totalFiles = 1, .totalBytes = 10, .downloadedBytes = 15}, 1.0},
      {{.totalFiles = 2, .completedFiles = 2, .currentFileProgress = 1.0}, 1.0},
  };
  // The edge rows: 15 of 10 bytes and (2 + 1.0) / 2 are both capped at 1.0, and zero files give
  // 0.0 instead of a division by zero.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.progress.overallProgress(), c.expected);
  // A negative total must give 0.0; dividing by it would give a progress of -5.
  EXPECT_DOUBLE_EQ((FileDownloadProgress{5, -1}).fileProgress(), 0.0);
  EXPECT_DOUBLE_EQ((FileDownloadProgress{5, 20}).fileProgress(), 0.25);
}

// Even a run without files ends with a closing record whose currentFileProgress is 1.0, so a
// reader of the stream always sees an end.
TEST_F(ModelDownloaderTest, EmptyMapGivesTheFirstAndTheFinalRecordAndSendsNothing) {
  const DownloadRun run = download({});
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.records, (QList<DownloadProgress>{{}, {.currentFileProgress = 1.0}}));
  EXPECT_TRUE(_http.requests.isEmpty());
}

TEST_F(ModelDownloaderTest, KnownSizesGiveByteProgressAndAreRecordedBeforeTheBody) {
  serve(QStringLiteral("a/one.onnx"), {.body = "12345678", .chunkSize = 4});
  serve(QStringLiteral("b/two.onnx"), {.body = "abcd", .chunkSize = 4});
  QMap<QString, qint64> sizesAtGet;
  // Overwritten at each GET, so what remains is the state just before the body of b/two.onnx. Its
  // 4 is already recorded there, which proves that the size comes from the probe.
  _http.onGet = [&](const QString&) { sizesAtGet = recordedSizes(); };
  const DownloadRun run = download({QStringLiteral("a/one.onnx"), QStringLiteral("b/two.onnx")});
  ASSERT_FALSE(run.error) << run.error->toStdString();
  // The order is: a first record, one with the probed total of 8 + 4 = 12, one per chunk (4 of 8
  // bytes is 0.5), and one when a file completes. The next file then starts with
  // currentFileProgress back at 0, and a closing record repeats the last one.
  const QList<DownloadProgress> expected{
      {.totalFiles = 2},
      {.totalFiles = 2, .totalBytes = 12},
      {.totalFiles = 2, .currentFileProgress = 0.5, .totalBytes = 12, .downloadedBytes = 4},
      {.totalFiles = 2, .currentFileProgress = 1.0, .totalBytes = 12, .downloadedBytes = 8},
      {.totalFiles = 2, .completedFiles = 1, .currentFileProgress = 1.0, .totalBytes = 12, .downloadedBytes = 8},
      {.totalFiles = 2, .completedFiles = 1, .totalBytes = 12, .downloadedBytes = 8},
      {.totalFiles = 2, .completedFiles = 1, .currentFileProgress = 1.0, .totalBytes = 12, .downloadedBytes = 12},
      {.totalFiles = 2, .completedFiles = 2, .currentFileProgress = 1.0, .totalBytes = 12, .downloadedBytes = 12},
      {.totalFiles = 2, .completedFiles = 2, .currentFileProgress = 1.0, .totalBytes = 12, .downloadedBytes = 12},
  };
  EXPECT_EQ(run.records, expected);
  // Both probes go out before the first body, because the total has to be known when the first
  // bytes are counted.
  EXPECT_EQ(_http.requests, (QStringList{"HEAD " + url("a/one.onnx"), "HEAD " + url("b/two.onnx"), "GET " + url("a/one.onnx"),
                                         "GET " + url("b/two.onnx")}));
  EXPECT_EQ(sizesAtGet, (QMap<QString, qint64>{{"a/one.onnx", 8}, {"b/two.onnx", 4}}));
  EXPECT_EQ(readFile(destination(QStringLiteral("a/one.onnx"))), "12345678");
  EXPECT_EQ(readFile(destination(QStringLiteral("b/two.onnx"))), "abcd");
}

TEST_F(ModelDownloaderTest, SizeProbesThatGiveNoSizeLeaveItUnknownUntilTheFileArrives) {
  // A refused probe, a transport error and a length of 0 all mean "size unknown" and do not fail
  // the download. Status 206 counts as an answer, so its length is used.
  const struct {
    const char* name;
    FakeModelFile file;
    qint64 totalBytesBeforeBody;
  } cases[] = {
      {"no Content-Length", {.body = "abcdef", .headSendsLength = false, .chunkSize = 6}, 0},
      {"HEAD refused", {.body = "abcdef", .headStatus = 405, .chunkSize = 6}, 0},
      {"HEAD without an answer", {.body = "abcdef", .headTransportError = "Connection refused", .chunkSize = 6}, 0},
      {"HEAD says 0", {.body = "abcdef", .headLength = 0, .chunkSize = 6}, 0},
      {"HEAD answers 206", {.body = "abcdef", .headStatus = 206, .chunkSize = 6}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(downloadedDir()).removeRecursively();
    serve(QStringLiteral("a/f.onnx"), c.file);
    const DownloadRun run = download({QStringLiteral("a/f.onnx")});
    ASSERT_FALSE(run.error) << run.error->toStdString();
    ASSERT_GE(run.records.size(), 3);
    EXPECT_EQ(run.records[1].totalBytes, c.totalBytesBeforeBody);
    // In this record the single chunk of 6 bytes has already arrived, yet an unknown total stays 0
    // until the file is complete.
    EXPECT_EQ(run.records[2].totalBytes, c.totalBytesBeforeBody);
    EXPECT_EQ(run.records.last(), (DownloadProgress{1, 1, 1.0, 6, 6}));
    // Whatever the probe said, the size recorded at the end is that of the 6 bytes received.
    EXPECT_EQ(recordedSizes(), (QMap<QString, qint64>{{"a/f.onnx", 6}}));
  }
}

TEST_F(ModelDownloaderTest, FailedFileIsDeletedWithItsSizeAndEarlierFilesStay) {
  // The failures strike at three points: after the whole body, when 5 bytes are checked against
  // the probed 6; at the status, before any body; and during the transfer. In each case the
  // message names the file without its folder.
  const struct {
    const char* name;
    FakeModelFile file;
    const char* error;
  } cases[] = {
      {"one byte short", {.body = "abcde", .headLength = 6}, "下载 f.onnx 失败: 下载不完整: 已下载 5 字节，期望 6 字节"},
      {"HTTP status", {.body = "abcdef", .getStatus = 500}, "下载 f.onnx 失败: HTTP 500"},
      {"broken transfer", {.body = "abcdef", .bodyTransportError = "Connection closed"}, "下载 f.onnx 失败: Connection closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(downloadedDir()).removeRecursively();
    // Comes first in the run, so it is complete before b/f.onnx fails and must survive.
    serve(QStringLiteral("a/first.onnx"), {.body = "xyz"});
    serve(QStringLiteral("b/f.onnx"), c.file);
    // The older copy goes too: after a failure nothing may remain at the destination that could
    // pass for a finished file.
    writeFile(destination(QStringLiteral("b/f.onnx")), "an older copy");
    const DownloadRun run = download({QStringLiteral("a/first.onnx"), QStringLiteral("b/f.onnx")});
    ASSERT_TRUE(run.error);
    EXPECT_EQ(*run.error, QString::fromUtf8(c.error));
    EXPECT_FALSE(exists(destination(QStringLiteral("b/f.onnx"))));
    EXPECT_EQ(readFile(destination(QStringLiteral("a/first.onnx"))), "xyz");
    // The size stored before the body is taken out again, or it would describe a file that is no
    // longer there.
    EXPECT_EQ(recordedSizes(), (QMap<QString, qint64>{{"a/first.onnx", 3}}));
  }
}

TEST_F(ModelDownloaderTest, CancellationBeforeAFileLeavesItUntouched) {
  serve(QStringLiteral("a/one.onnx"), {.body = "1111"});
  serve(QStringLiteral("a/two.onnx"), {.body = "2222"});
  writeFile(destination(QStringLiteral("a/two.onnx")), "old");
  int completed = 0;
  DownloadRun run;
  // Iterated by hand instead of through collectDownload, because the cancel check depends on the
  // records as they are consumed.
  auto collect = [&]() -> QCoro::Task<> {
    try {
      auto stream = _downloader.downloadModels(filesFor({QStringLiteral("a/one.onnx"), QStringLiteral("a/two.onnx")}),
                                               [&] { return completed >= 1; });
      // Once the record with completedFiles = 1 has been read, the next cancel check succeeds. It
      // falls between the two files, before a/two.onnx is requested or its old copy touched.
      for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) completed = (*it).completedFiles;
    } catch (const ModelDownloadException& error) {
      run.error = error.message();
    }
  };
  runUntilDone(collect());
  // The message carries no file name, unlike a cancellation during a transfer, since no file was
  // in progress.
  EXPECT_EQ(run.error, QStringLiteral("下载已取消"));
  EXPECT_EQ(readFile(destination(QStringLiteral("a/two.onnx"))), "old");
  EXPECT_EQ(_http.countOf("GET " + url("a/two.onnx")), 0);
  // The size probed for a/two.onnx is dropped as well, although its old copy stays on disk.
  EXPECT_EQ(recordedSizes(), (QMap<QString, qint64>{{"a/one.onnx", 4}}));
}

TEST_F(ModelDownloaderTest, CancellationDuringAFileDeletesIt) {
  serve(QStringLiteral("a/one.onnx"), {.body = "12345678", .chunkSize = 2});
  qint64 received = 0;
  DownloadRun run;
  auto collect = [&]() -> QCoro::Task<> {
    try {
      // In chunks of 2, received goes to 2 and then 4, where the check turns true. The run stops
      // with 4 of 8 bytes, and no record with 6 follows.
      auto stream = _downloader.downloadModels(filesFor({QStringLiteral("a/one.onnx")}), [&] { return received >= 4; });
      for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) received = (*it).downloadedBytes;
    } catch (const ModelDownloadException& error) {
      run.error = error.message();
    }
  };
  runUntilDone(collect());
  // Here the cancellation is wrapped like any other failure of a file, so it deletes the partial
  // file and its recorded size.
  EXPECT_EQ(run.error, QStringLiteral("下载 one.onnx 失败: 下载已取消"));
  EXPECT_EQ(received, 4);
  EXPECT_FALSE(exists(destination(QStringLiteral("a/one.onnx"))));
  EXPECT_TRUE(recordedSizes().isEmpty());
}

}  // namespace
}  // namespace model_test
