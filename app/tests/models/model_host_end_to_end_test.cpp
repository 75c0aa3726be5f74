// From an empty data folder against the local model host (tools/model_host): every start-up file is
// downloaded, a second check needs nothing, and a transfer cut short leaves nothing that counts as present.
#include <gtest/gtest.h>

#include "models/download_run.h"
#include "models/local_model_host.h"
#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_bundle_files.h"
#include "service/ai_model/model_file_check.h"
#include "service/ai_model/qt_model_http_client.h"
#include "utils/app_paths.h"
#include "vexilo_test_paths.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

const QString kPublicModels = QString::fromStdString(vexilo::test_path("VEXILO_PUBLIC_MODELS_DIR"));
const QString kContractModels = QString::fromStdString(vexilo::test_path("VEXILO_CONTRACT_MODELS_DIR"));

// The host over the public models of set-up and the contract stand-ins built for this test.
class StartupModelHost : public LocalModelHost {
 public:
  explicit StartupModelHost(const QStringList& extraArguments = {})
      : LocalModelHost(QString::fromStdString(vexilo::test_path("VEXILO_MODEL_HOST_SCRIPT")), {kPublicModels, kContractModels}, extraArguments) {}
};

// Answers that no model is embedded, so the bundle cannot take a file off the missing list and the
// tests depend on downloads alone.
class NothingEmbedded final : public ModelBundleClient {
 public:
  QCoro::Task<> initEmbeddedBundle(QString) override { co_return; }
  QCoro::Task<bool> embeddedModelExists(QString) override { co_return false; }
};

// Checks each start-up folder in turn and merges the results into one list before the bundle gets
// its say. The order of that list matters to the cut-short test, which names the files that come
// after the failed one.
QCoro::Task<MissingModelFiles> startupMissingFiles(ModelBundleClient& bundle) {
  MissingModelFiles missing;
  for (const ModelFolderUrls& folder : Models::startupFolders()) missing.merge(co_await checkModelFiles(folder.urls, folder.folder));
  co_return co_await subtractEmbeddedSatisfied(missing, bundle);
}

// Finds the file on disk that the host should be serving. The public folder is tried first,
// matching the order in which StartupModelHost lists its roots; a path found in neither still
// yields the contract path.
QString servedFile(const QString& relativePath) {
  const QString publicCopy = kPublicModels + u'/' + relativePath;
  return QFileInfo::exists(publicCopy) ? publicCopy : kContractModels + u'/' + relativePath;
}

class ModelHostEndToEndTest : public ModelFilesTest {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so a machine without the public
  // models gets this hint instead of a series of download errors. One file stands for the whole
  // set.
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(kPublicModels + QStringLiteral("/u2net/u2net_human_seg_fp16.onnx")))
        << "the public models are missing: run scripts/setup.sh";
  }

  NothingEmbedded _bundle;
  QtModelHttpClient _http;
  // Built from _http, so it must stay declared after it.
  ModelDownloader _downloader{_http};
};

TEST_F(ModelHostEndToEndTest, EmptyDataFolderFetchesEveryStartupFileOnceAndASecondCheckNeedsNothing) {
  StartupModelHost host;
  ASSERT_FALSE(host.origin().isEmpty()) << "the model host did not start";
  Models::setDownloadHost(host.origin());

  const MissingModelFiles missing = runUntilDone(startupMissingFiles(_bundle));
  // Pins the size of the start-up set for an empty sandbox. Adding or removing a start-up model
  // changes this number and the final record below.
  ASSERT_EQ(missing.size(), 30);
  qint64 servedBytes = 0;
  // The expected total comes from the files on disk, not from the host's answers, so the
  // comparison below also checks the sizes the host reports.
  for (const MissingModelFile& file : missing) servedBytes += QFileInfo(servedFile(Models::relativePathOfUrl(file.url))).size();

  const DownloadRun run = runUntilDone(collectDownload(_downloader, missing));
  ASSERT_FALSE(run.error) << run.error->toStdString();
  // Fatal because the next line reads the second record.
  ASSERT_GE(run.records.size(), 2);
  EXPECT_EQ(run.records[1].totalBytes, servedBytes);  // every HEAD gave its size
  // The last record has 30 of 30 files done, the current file at 1.0, and as many bytes downloaded
  // as expected.
  EXPECT_EQ(run.records.last(), (DownloadProgress{30, 30, 1.0, servedBytes, servedBytes}));
  for (const MissingModelFile& file : missing) {
    // Compares contents as well as presence, so a file stored under another file's name would be
    // noticed.
    EXPECT_EQ(readFile(file.destinationPath), readFile(servedFile(Models::relativePathOfUrl(file.url)))) << file.url.toStdString();
  }
  // The same check as before now runs against the downloaded files and must find nothing to fetch.
  EXPECT_TRUE(runUntilDone(startupMissingFiles(_bundle)).isEmpty());
}

TEST_F(ModelHostEndToEndTest, TransferCutShortLeavesNoFileThatCountsAsPresent) {
  // A file from the middle of the list, so that there are finished files before it and untouched
  // ones after it.
  const QString cut = QStringLiteral("u2net/u2net_human_seg_fp16.onnx");
  StartupModelHost host({QStringLiteral("--cut-short"), cut});
  ASSERT_FALSE(host.origin().isEmpty()) << "the model host did not start";
  Models::setDownloadHost(host.origin());

  const MissingModelFiles missing = runUntilDone(startupMissingFiles(_bundle));
  const DownloadRun run = runUntilDone(collectDownload(_downloader, missing));
  ASSERT_TRUE(run.error);
  EXPECT_TRUE(run.error->startsWith(QStringLiteral("下载 u2net_human_seg_fp16.onnx 失败: "))) << run.error->toStdString();
  // The destination name must not exist after a broken transfer, or the next check could take the
  // partial file for a complete one.
  EXPECT_FALSE(exists(downloadedDir() + u'/' + cut));

  // What finished before stays; the cut file and everything after it are needed again.
  const MissingModelFiles again = runUntilDone(startupMissingFiles(_bundle));
  QStringList neededAgain;
  for (const MissingModelFile& file : again) neededAgain.append(Models::relativePathOfUrl(file.url));
  // Four of the 30 files are needed again, the cut one and the three behind it, so the 26 that
  // finished earlier were kept. The comparison depends on list order.
  EXPECT_EQ(neededAgain, (QStringList{cut, "dinov2/dinov2_vits14_fp16.onnx", "eye_detection/eye_state_detection.qdq.U8S8.onnx",
                                      "lama/lama_fourier_fp32.onnx"}));
}

TEST_F(ModelHostEndToEndTest, UnknownFileHasNoSizeAndFailsWithItsStatus) {
  StartupModelHost host;
  ASSERT_FALSE(host.origin().isEmpty()) << "the model host did not start";
  const QString url = host.origin() + QStringLiteral("/model/antelopev2/unknown.onnx");
  // An unknown size is reported as -1 and does not throw. The next check asks for a file that
  // exists, which shows that -1 is not simply the answer to everything.
  EXPECT_EQ(runUntilDone(_downloader.getFileSize(url)), -1);
  EXPECT_EQ(runUntilDone(_downloader.getFileSize(host.origin() + QStringLiteral("/model/antelopev2/face_qa_fp16.onnx"))),
            QFileInfo(kContractModels + QStringLiteral("/antelopev2/face_qa_fp16.onnx")).size());
  const QString destination = downloadedDir() + QStringLiteral("/antelopev2/unknown.onnx");
  // The failed size request does not decide the outcome here; the run's error carries the status
  // of the failure, and no file is left behind.
  const DownloadRun run = runUntilDone(collectDownload(_downloader, {{url, destination}}));
  EXPECT_EQ(run.error, QStringLiteral("下载 unknown.onnx 失败: HTTP 404"));
  EXPECT_FALSE(exists(destination));
}

}  // namespace
}  // namespace model_test
