// The detail page's clustering runs (over all photos, or against the project's target persons) and the
// reset that undoes them. A run follows the engine's progress stream into "fc_cluster_progress" events,
// stores the finished result in one transaction and reports the outcome through info bars and telemetry.
#include <QDebug>
#include <QJsonObject>
#include <QScopeGuard>
#include <QVariant>

#include <exception>
#include <functional>
#include <utility>

#include "controller/face_cluster/fc_clustering_run.h"
#include "controller/face_cluster/fc_event_names.h"
#include "controller/face_cluster/fc_progress_events.h"
#include "controller/face_cluster/fc_project_detail_controller.h"
#include "controller/face_cluster/fc_unreadable_photos.h"
#include "data/face_cluster/cluster_repository.h"
#include "data/face_cluster/target_person_repository.h"
#include "page/face_cluster/fc_job_progress_dialogs.h"
#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

namespace {

constexpr double kSimilarityThreshold = 0.55;
constexpr float kSaliencyThreshold = 0.65f;
constexpr double kSavingProgress = 0.95;
constexpr qsizetype kTrackedErrorLength = 200;
constexpr char kModule[] = "face_cluster";

void showBar(ViewUtil& view, InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  view.showInfoBar(options);
}

void showWarning(ViewUtil& view, const QString& content) {
  showBar(view, InfoBarSeverity::Warning, QStringLiteral("提示"), content);
}

void trackEngineError(AiEngineErrorTracker* tracker, const std::exception& error) {
  if (tracker != nullptr && isAiEngineInferenceFailed(error)) tracker->trackAiEngineError(error, QString::fromLatin1(kModule));
}

FcClusteringRun plainRun(bool enableSaliencyDetection, double faceQualityThreshold) {
  FcClusteringRun run;
  run.start = [enableSaliencyDetection, faceQualityThreshold](const FaceClusterService& service, const QStringList& paths) {
    FaceClusterOptions options;
    options.enableSaliencyDetection = enableSaliencyDetection;
    if (enableSaliencyDetection) options.saliencyThreshold = kSaliencyThreshold;
    options.faceQualityThreshold = static_cast<float>(faceQualityThreshold);
    return service.clusterWithProgress(paths, false, kSimilarityThreshold, options);
  };
  run.noFaceMessage = QStringLiteral("未检测到人脸");
  run.successPrefix = QStringLiteral("分片完成：");
  run.errorLogPrefix = QStringLiteral("聚类错误: ");
  return run;
}

FcClusteringRun targetPersonRun(bool enableSaliencyDetection, double faceQualityThreshold, FcTargetEmbeddings targets) {
  FcClusteringRun run;
  run.start = [enableSaliencyDetection, faceQualityThreshold, embeddings = std::move(targets.embeddings)](
                  const FaceClusterService& service, const QStringList& paths) {
    const std::optional<double> saliencyThreshold =
        enableSaliencyDetection ? std::optional<double>(kSaliencyThreshold) : std::nullopt;
    return service.clusterWithTargetPersonsProgress(enableSaliencyDetection, paths, saliencyThreshold, embeddings,
                                                    faceQualityThreshold);
  };
  run.targetPersons = std::move(targets.persons);
  run.noFaceMessage = QStringLiteral("未检测到匹配目标人物的人脸");
  run.successPrefix = QStringLiteral("按目标人物分片完成：");
  run.errorLogPrefix = QStringLiteral("按目标人物聚类错误: ");
  return run;
}

}  // namespace

bool FcProjectDetailController::_mayStartClustering() {
  if (_isClustering || _isClusteringStarting) return false;
  if (_isImportingTargetPerson) return false;  // both would use the engine's one last result
  if (_images.empty()) {
    showWarning(_context.view, QStringLiteral("没有可处理的图片"));
    return false;
  }
  return true;
}

QCoro::Task<> FcProjectDetailController::startClustering(QWidget* context, bool enableSaliencyDetection,
                                                         double faceQualityThreshold) {
  if (!_mayStartClustering()) co_return;
  if (!_ensureModelsAndEnginesReady()) co_return;
  const RunningFlow starting(*this, &FcProjectDetailController::_isClusteringStarting);
  auto running = _runClustering(context, plainRun(enableSaliencyDetection, faceQualityThreshold));
  co_await running;
}

QCoro::Task<> FcProjectDetailController::startClusteringWithTargetPersons(QWidget* context, bool enableSaliencyDetection,
                                                                          double faceQualityThreshold) {
  if (!_mayStartClustering()) co_return;
  const RunningFlow starting(*this, &FcProjectDetailController::_isClusteringStarting);
  QPointer<FcProjectDetailController> self(this);
  QPointer<QWidget> page(context);
  TargetPersonRepository targetPersons(_context.database, _context.clock);
  auto reading = targetPersons.getProjectTargetPersons(_project.id);
  const std::vector<TargetPersonModel> persons = co_await reading;
  if (!self || _closed) co_return;
  if (persons.empty()) {
    showWarning(_context.view, QStringLiteral("没有目标人物，请先导入目标人物"));
    co_return;
  }
  FcTargetEmbeddings targets = selectTargetEmbeddings(persons);
  if (targets.embeddings.empty()) {
    showWarning(_context.view, QStringLiteral("目标人物特征数据无效"));
    co_return;
  }
  if (!_ensureModelsAndEnginesReady()) co_return;
  auto running = _runClustering(page, targetPersonRun(enableSaliencyDetection, faceQualityThreshold, std::move(targets)));
  co_await running;
}

void FcProjectDetailController::_emitProgress() {
  _context.eventBus.emit(QString::fromLatin1(fc_events::kClusterProgress),
                         QVariant::fromValue(FcClusterProgressEvent{_project.id, _clusteringProgress,
                                                                    _clusteringMessage, _isClustering,
                                                                    _clusteringStored}));
}

void FcProjectDetailController::_setClusteringState(double progress, const QString& message) {
  _clusteringProgress = progress;
  _clusteringMessage = message;
  _emitProgress();
  Q_EMIT changed();
}

void FcProjectDetailController::_openClusterProgressDialog(QWidget* context) {
  FcEventProgressDialog::open(
      context, std::make_unique<ClusterProgressDialog>(_project.id, _progressJobControl(), _context.eventBus));
}

void FcProjectDetailController::_trackClustering(const QString& eventName, const QString& taskId,
                                                 TrackEventFields fields) const {
  if (_context.telemetry == nullptr) return;
  fields.taskId = QJsonValue(taskId);
  _context.telemetry->track(eventName, QString::fromLatin1(kModule), fields);
}

QCoro::Task<> FcProjectDetailController::_runClustering(QPointer<QWidget> context, FcClusteringRun run) {
  if (!context) co_return;  // the page is no longer shown
  _clusteringCancelled = false;  // before the dialog, whose cancel button may be pressed during the pause
  _openClusterProgressDialog(context);
  QPointer<FcProjectDetailController> self(this);
  const std::shared_ptr<AppClock> clock = _context.clock;
  co_await clock->sleepFor(kClusterDialogDelayMs);  // so that the dialog hears the first event
  if (!self) co_return;
  if (_closed || _clusteringCancelled) {
    _clusteringCancelled = false;
    _setClusteringState(_clusteringProgress, QString::fromUtf16(kFcCancelledMessage));  // closes the dialog
    co_return;
  }
  _isClustering = true;
  _setClusteringState(0, QStringLiteral("正在处理…"));
  // A std::function, not a bare lambda: the coroutine frame keeps the guard (GCC's -Wsubobject-linkage in
  // unity batches).
  const QScopeGuard<std::function<void()>> end([self] {
    if (!self) return;
    self->_isClustering = false;
    self->_clusteringCancelled = false;
    self->_clusteringStored = false;
    self->_emitProgress();
    Q_EMIT self->changed();
  });

  const qint64 startedAt = clock->monotonicMs();
  const QString taskId = QStringLiteral("fc_%1_%2").arg(_project.id).arg(clock->now().toMSecsSinceEpoch());
  TrackEventFields started;
  started.eventProps = QJsonObject{{QStringLiteral("photo_count"), static_cast<qint64>(_images.size())}};
  _trackClustering(QStringLiteral("face_cluster_task_start"), taskId, started);
  const QString errorLogPrefix = run.errorLogPrefix;
  try {
    auto clustering = _clusterAndStore(std::move(run), taskId, startedAt);
    co_await clustering;
  } catch (const std::exception& error) {
    if (!self) {
      qDebug().noquote() << errorLogPrefix + aiEngineErrorText(error);  // the page has gone; nobody is left to tell
    } else if (_clusteringCancelled) {
      // A cancelled engine job ends in an error; the run simply ends as cancelled.
      _clusteringMessage = QString::fromUtf16(kFcCancelledMessage);
    } else {
      const QString text = aiEngineErrorText(error);
      TrackEventFields finished;
      finished.result = 0;
      finished.durationMs = clock->monotonicMs() - startedAt;
      finished.errorMsg = text.left(kTrackedErrorLength);
      _trackClustering(QStringLiteral("face_cluster_task_finish"), taskId, finished);
      trackEngineError(_context.engineErrors, error);
      showBar(_context.view, InfoBarSeverity::Error, QStringLiteral("错误"),
              aiEngineUserMessage(error, QStringLiteral("分片失败: ")));
      qDebug().noquote() << errorLogPrefix + text;
    }
  }
}

QCoro::Task<> FcProjectDetailController::_clusterAndStore(FcClusteringRun run, QString taskId, qint64 startedAt) {
  QPointer<FcProjectDetailController> self(this);
  const FaceClusterService service = _context.faceClusterService;
  const std::int64_t projectId = _project.id;
  const auto photoCount = static_cast<qint64>(_images.size());
  QStringList paths;
  for (const ImageModel& image : _images) paths.append(image.path);

  {
    EngineStream<bridge::ClusterProgress> stream = run.start(service, paths);
    while (true) {
      auto next = stream.next();
      const std::optional<bridge::ClusterProgress> item = co_await next;
      if (!self) co_return;
      if (!item) break;
      if (_clusteringCancelled) {
        // Closing the stream alone leaves the job running to its end, over the engine's last result.
        _requestStopAllFaceTasks();
        stream.cancel();
        break;
      }
      _setClusteringState(item->progress, QString::fromStdString(item->message));
    }
  }
  if (_clusteringCancelled) {
    _setClusteringState(_clusteringProgress, QString::fromUtf16(kFcCancelledMessage));
    co_return;
  }

  auto fetching = service.getLastClusterResult();
  const bridge::ClusterResult result = co_await fetching;
  if (!self) co_return;
  if (!result.success) {
    const std::optional<QString> engineText =
        result.error_message ? std::optional<QString>(QString::fromStdString(*result.error_message)) : std::nullopt;
    showBar(_context.view, InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineMessageFromText(engineText));
    co_return;
  }
  // The engine goes on past photos it cannot read; the user learns how many there were.
  const int unreadable = fcFailedPhotoCount(result.image_results);
  if (result.total_faces == 0) {
    showWarning(_context.view, run.noFaceMessage);
    if (unreadable > 0) showWarning(_context.view, fcUnreadablePhotosMessage(unreadable));
    co_return;
  }

  _setClusteringState(kSavingProgress, QStringLiteral("正在保存数据..."));
  ClusterRepository clusters(_context.database, _context.clock);
  auto saving = clusters.saveClusterResult(result.clusters, result.image_results, projectId, run.targetPersons);
  co_await saving;
  if (!self) co_return;
  _clusteringStored = true;
  _setClusteringState(1, QStringLiteral("完成！"));
  auto refreshing = refreshProject();
  co_await refreshing;
  if (!self) co_return;
  _context.eventBus.emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue<qint64>(projectId));

  TrackEventFields finished;
  finished.result = 1;
  finished.durationMs = _context.clock->monotonicMs() - startedAt;
  finished.eventProps = QJsonObject{{QStringLiteral("input_count"), photoCount},
                                    {QStringLiteral("output_count"), photoCount},
                                    {QStringLiteral("success_count"), photoCount},
                                    {QStringLiteral("fail_count"), 0},
                                    {QStringLiteral("photo_count"), photoCount},
                                    {QStringLiteral("face_detected_count"), static_cast<qint64>(result.total_faces)},
                                    {QStringLiteral("cluster_count"), static_cast<qint64>(result.total_clusters)}};
  _trackClustering(QStringLiteral("face_cluster_task_finish"), taskId, finished);
  // Persons as the person list counts them: suspected clusters stand apart under 疑似分类.
  const std::int64_t persons = ClusterRepository::confirmedPersonCount(result.clusters);
  showBar(_context.view, InfoBarSeverity::Success, QStringLiteral("成功"),
          run.successPrefix + QStringLiteral("%1 个人脸，%2 个人物").arg(result.total_faces).arg(persons));
  if (unreadable > 0) showWarning(_context.view, fcUnreadablePhotosMessage(unreadable));
}

QCoro::Task<> FcProjectDetailController::resetClustering() {
  QPointer<FcProjectDetailController> self(this);
  ViewUtil& view = _context.view;
  AiEngineErrorTracker* engineErrors = _context.engineErrors;
  EventBus& eventBus = _context.eventBus;
  const std::int64_t projectId = _project.id;
  try {
    ClusterRepository clusters(_context.database, _context.clock);
    auto resetting = clusters.resetClustering(projectId);
    co_await resetting;
    if (!self) co_return;
    auto unflagging = _setFileNameAutoNamedFlag(false);
    co_await unflagging;
    if (!self) co_return;
    valueOrThrow(_clearNamedCoverFiles());
    auto refreshing = refreshProject();
    co_await refreshing;
    if (!self) co_return;
    eventBus.emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue<qint64>(projectId));
    showBar(view, InfoBarSeverity::Success, QStringLiteral("成功"), QStringLiteral("已清除所有人物数据，可以重新开始分片"));
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("重新分片错误: ") + aiEngineErrorText(error);
    trackEngineError(engineErrors, error);
    showBar(view, InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineUserMessage(error, QStringLiteral("重新分片失败: ")));
  }
}
