// The update's installer downloader over Qt's network access, on local file URLs: the file lands in the
// folder with its progress and status, and a missing source ends as a failure.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "service/native/installer_downloader.h"

namespace shell_test {
namespace {

struct DownloadRecord {
  QList<InstallerDownloadStatus> statuses;
  QList<double> progress;
};

// Starts the download and runs the event loop until it reports a final status (or the safety time-out).
DownloadRecord download(QtInstallerDownloader& downloader, const QString& url, const QString& folder) {
  DownloadRecord record;
  QEventLoop loop;
  InstallerDownloadRequest request;
  request.url = url;
  request.fileName = QStringLiteral("installer.bin");
  request.baseFolder = folder;
  request.onProgress = [&](double fraction) { record.progress.append(fraction); };
  request.onStatus = [&](InstallerDownloadStatus status) {
    record.statuses.append(status);
    if (status != InstallerDownloadStatus::Running) loop.quit();
  };
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
  downloader.start(std::move(request));
  if (record.statuses.isEmpty() || record.statuses.last() == InstallerDownloadStatus::Running) {
    safety.start(60'000);
    loop.exec();
  }
  return record;
}

TEST(QtInstallerDownloaderTest, WritesTheFileAndEndsComplete) {
  QTemporaryDir source;
  QTemporaryDir target;
  const QByteArray body(200'000, 'x');
  QFile file(source.filePath(QStringLiteral("app.bin")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(body);
  file.close();

  QtInstallerDownloader downloader;
  const DownloadRecord record =
      download(downloader, QUrl::fromLocalFile(file.fileName()).toString(), target.path());
  ASSERT_FALSE(record.statuses.isEmpty());
  EXPECT_EQ(record.statuses.first(), InstallerDownloadStatus::Running);
  EXPECT_EQ(record.statuses.last(), InstallerDownloadStatus::Complete);
  ASSERT_FALSE(record.progress.isEmpty());
  EXPECT_DOUBLE_EQ(record.progress.last(), 1.0);
  QFile written(target.filePath(QStringLiteral("installer.bin")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), body);
}

TEST(QtInstallerDownloaderTest, MissingSourceEndsAsAFailureWithANegativeProgress) {
  QTemporaryDir target;
  QtInstallerDownloader downloader;
  const DownloadRecord record =
      download(downloader, QUrl::fromLocalFile(target.filePath(QStringLiteral("absent.bin"))).toString(), target.path());
  ASSERT_FALSE(record.statuses.isEmpty());
  EXPECT_EQ(record.statuses.last(), InstallerDownloadStatus::Failed);
  ASSERT_FALSE(record.progress.isEmpty());
  EXPECT_LT(record.progress.last(), 0);
}

}  // namespace
}  // namespace shell_test
