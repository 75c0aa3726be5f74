// The background file downloader of the update dialog: one file from a URL into a folder, with status and
// progress updates on the UI thread, cancellable by its task id.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

enum class InstallerDownloadStatus { Running, Complete, Failed, Canceled };

struct InstallerDownloadRequest {
  QString url;
  QString fileName;
  QString baseFolder;  // the file lands in baseFolder/fileName
  std::function<void(InstallerDownloadStatus)> onStatus;
  // A fraction 0..1; a negative value stands for a failure.
  std::function<void(double)> onProgress;
};

class APP_EXPORT InstallerDownloader {
 public:
  virtual ~InstallerDownloader();
  // Starts the download; the answer is its task id.
  virtual QString start(InstallerDownloadRequest request) = 0;
  virtual void cancel(const QString& taskId) = 0;
};

// Over Qt's network access; the file is written as it arrives.
class APP_EXPORT QtInstallerDownloader final : public QObject, public InstallerDownloader {
  Q_OBJECT

 public:
  explicit QtInstallerDownloader(QObject* parent = nullptr);
  ~QtInstallerDownloader() override;

  QString start(InstallerDownloadRequest request) override;
  void cancel(const QString& taskId) override;

 private:
  struct Task;
  void _finish(const QString& taskId);

  QNetworkAccessManager* _network = nullptr;
  QHash<QString, std::shared_ptr<Task>> _tasks;
  quint64 _nextId = 1;
};
