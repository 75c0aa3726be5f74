#include "service/native/installer_downloader.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

InstallerDownloader::~InstallerDownloader() = default;

struct QtInstallerDownloader::Task {
  InstallerDownloadRequest request;
  QPointer<QNetworkReply> reply;
  std::unique_ptr<QFile> file;
};

QtInstallerDownloader::QtInstallerDownloader(QObject* parent)
    : QObject(parent), _network(new QNetworkAccessManager(this)) {}

QtInstallerDownloader::~QtInstallerDownloader() {
  for (const auto& task : std::as_const(_tasks)) {
    if (task->reply) task->reply->abort();
  }
}

QString QtInstallerDownloader::start(InstallerDownloadRequest request) {
  const QString taskId = QString::number(_nextId++);
  auto task = std::make_shared<Task>();
  task->request = std::move(request);
  task->file = std::make_unique<QFile>(QDir(task->request.baseFolder).filePath(task->request.fileName));
  const auto report = [task](InstallerDownloadStatus status) {
    if (task->request.onStatus) task->request.onStatus(status);
  };
  if (!task->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    report(InstallerDownloadStatus::Failed);
    if (task->request.onProgress) task->request.onProgress(-1);
    return taskId;
  }
  _tasks.insert(taskId, task);
  QNetworkRequest networkRequest{QUrl(task->request.url)};
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  task->reply = _network->get(networkRequest);
  QNetworkReply* reply = task->reply;
  connect(reply, &QNetworkReply::readyRead, this, [task] { task->file->write(task->reply->readAll()); });
  connect(reply, &QNetworkReply::downloadProgress, this, [task](qint64 received, qint64 total) {
    if (total > 0 && task->request.onProgress) task->request.onProgress(double(received) / double(total));
  });
  connect(reply, &QNetworkReply::finished, this, [this, task, taskId, report] {
    task->file->write(task->reply->readAll());
    task->file->close();
    const QNetworkReply::NetworkError error = task->reply->error();
    if (error == QNetworkReply::OperationCanceledError) {
      report(InstallerDownloadStatus::Canceled);
    } else if (error != QNetworkReply::NoError) {
      if (task->request.onProgress) task->request.onProgress(-1);
      report(InstallerDownloadStatus::Failed);
    } else {
      if (task->request.onProgress) task->request.onProgress(1);
      report(InstallerDownloadStatus::Complete);
    }
    _finish(taskId);
  });
  report(InstallerDownloadStatus::Running);
  return taskId;
}

void QtInstallerDownloader::cancel(const QString& taskId) {
  const std::shared_ptr<Task> task = _tasks.value(taskId);
  if (task && task->reply) task->reply->abort();
}

void QtInstallerDownloader::_finish(const QString& taskId) {
  const std::shared_ptr<Task> task = _tasks.take(taskId);
  if (task && task->reply) task->reply->deleteLater();
}
