// On-demand model downloads (portrait matting, face restoration, super resolution). A task belongs to the
// service, keyed by feature ("super_resolution", "face_restoration", "face_restoration_parse",
// "portrait_matting"), so a page may close while its download goes on. One run per key at a time; a second
// start of a running key joins it. Listeners hear every status change and every progress record.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "service/ai_model/download_progress.h"
#include "service/ai_model/missing_model_files.h"
#include "service/ai_model/model_http_client.h"

enum class ModelDownloadStatus { Downloading, Success, Failed };

struct APP_EXPORT ModelDownloadTaskSnapshot {
  ModelDownloadStatus status = ModelDownloadStatus::Downloading;
  std::optional<DownloadProgress> progress;

  // The progress's overallProgress, 0 before the first record.
  double overallProgress() const;
};

class APP_EXPORT ModelDownloadService : public QObject {
  Q_OBJECT

 public:
  // The process-wide service over the app's HTTP client, created on first use.
  static ModelDownloadService& instance();
  // A service of its own over the given client (tests); the client must outlive it.
  explicit ModelDownloadService(ModelHttpClient& http, QObject* parent = nullptr);
  ~ModelDownloadService() override;

  // True when the files are all there at the end, false when the run failed or was cancelled. An empty
  // map is true at once without a task.
  QCoro::Task<bool> startDownload(QString key, MissingModelFiles files);
  // Asks the key's running task to stop; it stops at its next check and disappears.
  void cancelDownload(const QString& key);

  bool isDownloading(const QString& key) const;
  bool isFailed(const QString& key) const;
  std::optional<ModelDownloadTaskSnapshot> snapshotOf(const QString& key) const;

 Q_SIGNALS:
  void changed();

 private:
  struct Task;
  struct Run;

  QCoro::Task<bool> run(QString key, std::shared_ptr<Task> task);
  QCoro::Task<bool> awaitRun(std::shared_ptr<Run> run);

  ModelHttpClient& _http;
  QHash<QString, std::shared_ptr<Task>> _tasks;
  QHash<QString, std::shared_ptr<Run>> _running;
};
