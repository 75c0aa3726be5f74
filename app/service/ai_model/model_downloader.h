// Fetches model files one after another straight to their destination paths. Sizes come first from HEAD
// requests and are recorded in the size metadata before each file starts, so a file cut short (crash,
// quit) never counts as present; a file whose length differs from its size is deleted.
#pragma once

#include <QString>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

#include "app_export.h"
#include "service/ai_model/download_progress.h"
#include "service/ai_model/missing_model_files.h"
#include "service/ai_model/model_http_client.h"
#include "service/ai_model/model_metadata_manager.h"

// A failed run: "下载已取消", or "下载 <file> 失败: <reason>".
class APP_EXPORT ModelDownloadException : public std::runtime_error {
 public:
  explicit ModelDownloadException(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

class APP_EXPORT ModelDownloader {
 public:
  using CancelCheck = std::function<bool()>;

  explicit ModelDownloader(ModelHttpClient& http, ModelMetadataManager& metadata = ModelMetadataManager::instance());

  // A first record (all zero but totalFiles), one per file start and per received chunk, one per finished
  // file and a final one. Fails with ModelDownloadException. Dropping the generator stops the run at its
  // next record. The downloader and the client must outlive the generator.
  QCoro::AsyncGenerator<DownloadProgress> downloadModels(MissingModelFiles files, CancelCheck shouldCancel = {});

  // The size a HEAD announces (200 or 206 with Content-Length), else -1.
  QCoro::Task<qint64> getFileSize(QString url);
  // Writes the body of a GET to the path, truncating it first; one record per chunk. Fails with
  // ModelDownloadException ("HTTP <status>", "下载已取消" or the transport's text).
  QCoro::AsyncGenerator<FileDownloadProgress> downloadFile(QString url, QString destinationPath, CancelCheck shouldCancel);

 private:
  ModelHttpClient& _http;
  ModelMetadataManager& _metadata;
};
