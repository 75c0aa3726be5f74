/*
 * Downloads model files one after another and yields a progress record as data arrives.
 * downloadModels first asks for every size, then for each file records the expected size, streams
 * it through downloadFile and compares the length on disk. The shared progress value is updated in
 * place and yielded as it stands. The first failure or cancellation removes the file concerned and
 * ends the whole run with an exception, while files finished earlier stay.
 */
#include "service/ai_model/model_downloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#include "service/ai_model/models.h"
#include "utils/app_file_system.h"

namespace {

const QString kCancelledText = QStringLiteral("下载已取消");

// An empty callback means the download cannot be cancelled.
bool cancelled(const ModelDownloader::CancelCheck& shouldCancel) { return shouldCancel && shouldCancel(); }

QString incompleteText(qint64 length, qint64 expected) {
  return QStringLiteral("下载不完整: 已下载 %1 字节，期望 %2 字节").arg(length).arg(expected);
}

// A missing path counts as 0 bytes, so it fails the comparison with a positive expected size.
qint64 fileLength(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

void removeIfPresent(const QString& path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.exists(path)) (void)fileSystem.removeFile(path);  // a file left behind has no recorded size
}

}  // namespace

HttpGetReply::~HttpGetReply() = default;
ModelHttpClient::~ModelHttpClient() = default;

ModelDownloadException::ModelDownloadException(const QString& message) : std::runtime_error(message.toStdString()) {}

ModelDownloader::ModelDownloader(ModelHttpClient& http, ModelMetadataManager& metadata) : _http(http), _metadata(metadata) {}

// Any failure here just means "unknown" (-1) and does not stop the download; the later GET decides
// that.
QCoro::Task<qint64> ModelDownloader::getFileSize(QString url) {
  HttpOutcome<HttpHeadReply> reply = co_await _http.head(url);
  if (!reply || (reply->status != 200 && reply->status != 206)) co_return -1;
  co_return reply->contentLength.value_or(-1);
}

// Yields the running total after each written chunk and throws on any failure. It leaves a partial
// file behind, which downloadModels removes.
QCoro::AsyncGenerator<FileDownloadProgress> ModelDownloader::downloadFile(QString url, QString destinationPath,
                                                                         CancelCheck shouldCancel) {
  HttpOutcome<std::unique_ptr<HttpGetReply>> reply = co_await _http.get(url);
  if (!reply) throw ModelDownloadException(reply.error);
  HttpGetReply& response = **reply;
  if (response.status() != 200) throw ModelDownloadException(QStringLiteral("HTTP %1").arg(response.status()));
  QFile file(destinationPath);
  // Truncating means each download starts from byte 0; nothing is resumed.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw ModelDownloadException(QStringLiteral("无法写入 %1: %2").arg(destinationPath, file.errorString()));
  }
  FileDownloadProgress progress{0, response.contentLength().value_or(-1)};
  while (true) {
    HttpOutcome<HttpBodyChunk> chunk = co_await response.nextChunk();
    if (!chunk) throw ModelDownloadException(chunk.error);
    if (chunk->atEnd) break;
    // Checked before the write, so a chunk that arrives after the cancel request is dropped.
    if (cancelled(shouldCancel)) throw ModelDownloadException(kCancelledText);
    // A short write, as on a full disk, counts as a failure and not only an error return.
    if (file.write(chunk->bytes) != chunk->bytes.size()) {
      throw ModelDownloadException(QStringLiteral("无法写入 %1: %2").arg(destinationPath, file.errorString()));
    }
    progress.receivedBytes += chunk->bytes.size();
    co_yield progress;
  }
  // QFile buffers its writes, and downloadModels measures the file while this object may still be
  // open, so the buffer has to reach the file first.
  if (!file.flush()) throw ModelDownloadException(QStringLiteral("无法写入 %1: %2").arg(destinationPath, file.errorString()));
}

QCoro::AsyncGenerator<DownloadProgress> ModelDownloader::downloadModels(MissingModelFiles files, CancelCheck shouldCancel) {
  DownloadProgress progress{.totalFiles = int(files.size())};
  // Gives listeners the file count before the size requests, which can take a while.
  co_yield progress;

  // Runs parallel to files, with -1 for an unknown size. Sizes 100, unknown and 50 give a
  // totalBytes of 150 at the start.
  std::vector<qint64> expectedSizes;
  for (const MissingModelFile& entry : files) {
    const qint64 size = co_await getFileSize(entry.url);
    expectedSizes.push_back(size >= 1 ? size : -1);
    if (size >= 1) progress.totalBytes += size;
  }

  for (qsizetype i = 0; i < files.size(); ++i) {
    const MissingModelFile& entry = files.entries().at(i);
    const qint64 expected = expectedSizes[size_t(i)];
    if (cancelled(shouldCancel)) throw ModelDownloadException(kCancelledText);
    const QString fileName = entry.destinationPath.section(u'/', -1);
    const QString relativePath = Models::relativePathOfUrl(entry.url);
    (void)AppFileSystem::current().createDirectories(QFileInfo(entry.destinationPath).path());  // a failure shows when the file is opened
    // Recorded first, so a file cut short by a crash never matches its size.
    if (expected > 0 && !relativePath.isEmpty()) co_await _metadata.updateFileSize(relativePath, expected);
    progress.currentFileProgress = 0.0;
    co_yield progress;

    // The byte count before this file. Each record replaces the sum instead of adding to it,
    // because receivedBytes is already cumulative: 100 finished plus 30 received gives 130.
    const qint64 finishedBytes = progress.downloadedBytes;
    // Carries the error out of the handler, since C++ does not allow co_await inside a catch block
    // and the cleanup needs it.
    std::optional<QString> failure;
    try {
      auto fileStream = downloadFile(entry.url, entry.destinationPath, shouldCancel);
      for (auto it = co_await fileStream.begin(); it != fileStream.end(); co_await ++it) {
        if (cancelled(shouldCancel)) throw ModelDownloadException(kCancelledText);
        progress.currentFileProgress = (*it).fileProgress();
        progress.downloadedBytes = finishedBytes + (*it).receivedBytes;
        co_yield progress;
      }
      const qint64 length = fileLength(entry.destinationPath);
      // A stream may end early without an error; only the length on disk shows that.
      if (expected > 0 && length != expected) throw ModelDownloadException(incompleteText(length, expected));
      // A file of unknown size joins the total only now, with its real length, and its size is
      // recorded now because nothing could be recorded before the transfer.
      if (expected <= 0) {
        progress.totalBytes += length;
        if (length > 0 && !relativePath.isEmpty()) co_await _metadata.updateFileSize(relativePath, length);
      }
      progress.completedFiles += 1;
      progress.downloadedBytes = finishedBytes + length;
      progress.currentFileProgress = 1.0;
    } catch (const ModelDownloadException& error) {
      failure = error.message();
    }
    if (failure) {
      // Withdraws the size recorded before the transfer, then deletes the partial file, so neither
      // is left to describe a file that was not completed.
      if (expected > 0 && !relativePath.isEmpty()) co_await _metadata.removeFileSize(relativePath);
      removeIfPresent(entry.destinationPath);
      throw ModelDownloadException(QStringLiteral("下载 %1 失败: %2").arg(fileName, *failure));
    }
    co_yield progress;
  }
  progress.currentFileProgress = 1.0;
  co_yield progress;
}
