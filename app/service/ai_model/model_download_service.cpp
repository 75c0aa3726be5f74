/*
 * Runs downloads in the background, with one shared Task per key for the visible state and one Run
 * for the callers waiting on it. startDownload registers both, run feeds the downloader's progress
 * into the Task and emits changed, and awaitRun hands the result to the starter and to those who
 * join. Cancelling only sets a flag that the downloader polls.
 */
#include "service/ai_model/model_download_service.h"

#include <QDebug>

#include "service/ai_model/model_downloader.h"
#include "service/ai_model/qt_model_http_client.h"

// Shared by _tasks and the running coroutine, so it outlives its removal from the map. A finished
// task stays there with its final status until the key is started again.
struct ModelDownloadService::Task {
  QString key;
  MissingModelFiles files;
  ModelDownloadStatus status = ModelDownloadStatus::Downloading;
  std::optional<DownloadProgress> progress;
  bool cancelRequested = false;
};

// A run in flight: callers that join it wait for its result.
struct ModelDownloadService::Run {
  // Empty while the run is going.
  std::optional<bool> result;
  QCoro::Task<bool> body;
};

double ModelDownloadTaskSnapshot::overallProgress() const { return progress ? progress->overallProgress() : 0.0; }

ModelDownloadService& ModelDownloadService::instance() {
  // Declared before the service that refers to it, so it is also destroyed after it.
  static QtModelHttpClient http;
  static ModelDownloadService service(http);
  return service;
}

ModelDownloadService::ModelDownloadService(ModelHttpClient& http, QObject* parent) : QObject(parent), _http(http) {}

ModelDownloadService::~ModelDownloadService() = default;

QCoro::Task<bool> ModelDownloadService::startDownload(QString key, MissingModelFiles files) {
  if (files.isEmpty()) co_return true;
  // A joining caller gets the result of the run in flight; the files it passed are not added.
  if (const auto running = _running.constFind(key); running != _running.constEnd()) {
    co_return co_await awaitRun(*running);
  }
  auto task = std::make_shared<Task>(Task{key, std::move(files), ModelDownloadStatus::Downloading, std::nullopt, false});
  _tasks.insert(key, task);
  auto started = std::make_shared<Run>();
  // Registered before run is called, because a QCoro task starts at once: run may finish and look
  // up this entry before body is even assigned.
  _running.insert(key, started);
  started->body = run(key, task);
  co_return co_await awaitRun(started);
}

QCoro::Task<bool> ModelDownloadService::awaitRun(std::shared_ptr<Run> started) {
  if (started->result) co_return *started->result;
  co_return co_await started->body;
}

QCoro::Task<bool> ModelDownloadService::run(QString key, std::shared_ptr<Task> task) {
  task->status = ModelDownloadStatus::Downloading;
  task->cancelRequested = false;
  Q_EMIT changed();
  ModelDownloader downloader(_http);
  bool succeeded = false;
  try {
    auto stream = downloader.downloadModels(task->files, [task] { return task->cancelRequested; });
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      task->progress = *it;
      Q_EMIT changed();
    }
    succeeded = true;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("模型下载失败 %1: %2").arg(key, QString::fromUtf8(error.what()));
  }
  // A cancel request wins even if every file arrived: the task is removed and the result is false.
  const bool kept = !task->cancelRequested;
  if (!kept) {
    // Compares pointers so that only this run's own task is removed, not another one stored under
    // the key.
    if (_tasks.value(key) == task) _tasks.remove(key);
  } else {
    task->status = succeeded ? ModelDownloadStatus::Success : ModelDownloadStatus::Failed;
  }
  const bool result = succeeded && kept;
  // The result is stored and the entry erased before changed is emitted, so a listener that starts
  // the key again gets a new run instead of joining this finished one.
  if (const auto running = _running.constFind(key); running != _running.constEnd()) {
    (*running)->result = result;
    _running.erase(running);
  }
  Q_EMIT changed();
  co_return result;
}

void ModelDownloadService::cancelDownload(const QString& key) {
  const std::shared_ptr<Task> task = _tasks.value(key);
  // Finished tasks are left alone. The status stays Downloading until the run notices the flag.
  if (task && task->status == ModelDownloadStatus::Downloading) task->cancelRequested = true;
}

bool ModelDownloadService::isDownloading(const QString& key) const {
  const std::shared_ptr<Task> task = _tasks.value(key);
  return task && task->status == ModelDownloadStatus::Downloading;
}

bool ModelDownloadService::isFailed(const QString& key) const {
  const std::shared_ptr<Task> task = _tasks.value(key);
  return task && task->status == ModelDownloadStatus::Failed;
}

std::optional<ModelDownloadTaskSnapshot> ModelDownloadService::snapshotOf(const QString& key) const {
  const std::shared_ptr<Task> task = _tasks.value(key);
  if (!task) return std::nullopt;
  return ModelDownloadTaskSnapshot{task->status, task->progress};
}
