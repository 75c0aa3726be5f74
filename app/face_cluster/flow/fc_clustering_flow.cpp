#include "face_cluster/flow/fc_clustering_flow.h"

#include <QDebug>
#include <QJsonObject>
#include <QScopeGuard>
#include <QVariant>

#include <exception>
#include <functional>
#include <utility>

#include "face_cluster/service/fc_clustering_run.h"
#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/service/fc_unreadable_photos.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/flow/fc_running_mark.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/target_person_repository.h"
#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/tracking/app_telemetry.h"

namespace {

constexpr double kSimilarityThreshold = 0.55;
constexpr float kSaliencyThreshold = 0.65f;
constexpr double kSavingProgress = 0.95;
constexpr qsizetype kTrackedErrorLength = 200;
constexpr char kClusteringModule[] = "face_cluster";

void trackClusteringEngineError(AiEngineErrorTracker* tracker, const std::exception& error) {
  if (tracker != nullptr && isAiEngineInferenceFailed(error)) {
    tracker->trackAiEngineError(error, QString::fromLatin1(kClusteringModule));
  }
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

FcClusteringFlow::FcClusteringFlow(FcDetailFlowHost& host, QObject* parent) : QObject(parent), _host(host) {}

bool FcClusteringFlow::_mayStart(FcFlowPage& page) {
  if (isBusy() || _host.lastClusterResultInUse()) return false;
  if (_host.images().empty()) {
    page.warn(QStringLiteral("没有可处理的图片"));
    return false;
  }
  return true;
}

QCoro::Task<> FcClusteringFlow::start(std::shared_ptr<Page> page, bool enableSaliencyDetection,
                                      double faceQualityThreshold) {
  if (!_mayStart(*page)) co_return;
  const FcRunningMark starting(*this, _isStarting);
  QPointer<FcClusteringFlow> self(this);
  auto loading = fcModelsLoaded(_host, *page);
  const bool loaded = co_await loading;
  if (!loaded || !self || _host.isClosed()) co_return;
  auto running = _run(page, plainRun(enableSaliencyDetection, faceQualityThreshold));
  co_await running;
}

QCoro::Task<> FcClusteringFlow::startWithTargetPersons(std::shared_ptr<Page> page, bool enableSaliencyDetection,
                                                       double faceQualityThreshold) {
  if (!_mayStart(*page)) co_return;
  const FcRunningMark starting(*this, _isStarting);
  QPointer<FcClusteringFlow> self(this);
  const FcProjectDetailContext& context = _host.context();
  TargetPersonRepository targetPersons(context.database, context.clock);
  auto reading = targetPersons.getProjectTargetPersons(_host.project().id);
  const std::vector<TargetPersonModel> persons = co_await reading;
  if (!self || _host.isClosed()) co_return;
  if (persons.empty()) {
    page->warn(QStringLiteral("没有目标人物，请先导入目标人物"));
    co_return;
  }
  FcTargetEmbeddings targets = selectTargetEmbeddings(persons);
  if (targets.embeddings.empty()) {
    page->warn(QStringLiteral("目标人物特征数据无效"));
    co_return;
  }
  auto loading = fcModelsLoaded(_host, *page);
  const bool loaded = co_await loading;
  if (!loaded || !self || _host.isClosed()) co_return;
  auto running = _run(page, targetPersonRun(enableSaliencyDetection, faceQualityThreshold, std::move(targets)));
  co_await running;
}

void FcClusteringFlow::_emitProgress() {
  _host.context().eventBus.emit(
      QString::fromLatin1(fc_events::kClusterProgress),
      QVariant::fromValue(FcClusterProgressEvent{_host.project().id, _progress, _message, _isClustering, _stored}));
}

void FcClusteringFlow::_setState(double progress, const QString& message) {
  _progress = progress;
  _message = message;
  _emitProgress();
  Q_EMIT changed();
}

void FcClusteringFlow::_track(const QString& eventName, const QString& taskId, TrackEventFields fields) const {
  AppTelemetry* telemetry = _host.context().telemetry;
  if (telemetry == nullptr) return;
  fields.taskId = QJsonValue(taskId);
  telemetry->track(eventName, QString::fromLatin1(kClusteringModule), fields);
}

QCoro::Task<> FcClusteringFlow::_run(std::shared_ptr<Page> page, FcClusteringRun run) {
  if (!page->isOpen()) co_return;  // the page is no longer shown
  _cancelled = false;  // before the dialog, whose cancel button may be pressed during the pause
  page->openClusteringProgress(_host.project().id, _host.progressJobControl());
  QPointer<FcClusteringFlow> self(this);
  const std::shared_ptr<AppClock> clock = _host.context().clock;
  co_await clock->sleepFor(kDialogDelayMs);  // so that the dialog hears the first event
  if (!self) co_return;
  if (_host.isClosed() || _cancelled) {
    _cancelled = false;
    _setState(_progress, fcCancelledMessage());  // closes the dialog
    co_return;
  }
  _isClustering = true;
  _setState(0, QStringLiteral("正在处理…"));
  // A std::function, not a bare lambda: the coroutine frame keeps the guard (GCC's -Wsubobject-linkage in
  // unity batches).
  const QScopeGuard<std::function<void()>> end([self] {
    if (!self) return;
    self->_isClustering = false;
    self->_cancelled = false;
    self->_stored = false;
    self->_emitProgress();
    Q_EMIT self->changed();
  });

  const qint64 startedAt = clock->monotonicMs();
  const QString taskId = QStringLiteral("fc_%1_%2").arg(_host.project().id).arg(clock->now().toMSecsSinceEpoch());
  TrackEventFields started;
  started.eventProps = QJsonObject{{QStringLiteral("photo_count"), static_cast<qint64>(_host.images().size())}};
  _track(QStringLiteral("face_cluster_task_start"), taskId, started);
  const QString errorLogPrefix = run.errorLogPrefix;
  AiEngineErrorTracker* engineErrors = _host.context().engineErrors;
  try {
    auto clustering = _clusterAndStore(*page, std::move(run), taskId, startedAt);
    co_await clustering;
  } catch (const std::exception& error) {
    if (!self) {
      qDebug().noquote() << errorLogPrefix + aiEngineErrorText(error);  // the page has gone; nobody is left to tell
    } else if (_cancelled) {
      // A cancelled engine job ends in an error; the run simply ends as cancelled.
      _message = fcCancelledMessage();
    } else {
      const QString text = aiEngineErrorText(error);
      TrackEventFields finished;
      finished.result = 0;
      finished.durationMs = clock->monotonicMs() - startedAt;
      finished.errorMsg = text.left(kTrackedErrorLength);
      _track(QStringLiteral("face_cluster_task_finish"), taskId, finished);
      trackClusteringEngineError(engineErrors, error);
      page->notify(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineUserMessage(error, QStringLiteral("分片失败: ")));
      qDebug().noquote() << errorLogPrefix + text;
    }
  }
}

QCoro::Task<> FcClusteringFlow::_clusterAndStore(FcFlowPage& page, FcClusteringRun run, QString taskId,
                                                 qint64 startedAt) {
  QPointer<FcClusteringFlow> self(this);
  const FcProjectDetailContext& context = _host.context();
  const FaceClusterService service = context.faceClusterService;
  const std::int64_t projectId = _host.project().id;
  const auto photoCount = static_cast<qint64>(_host.images().size());
  QStringList paths;
  for (const ImageModel& image : _host.images()) paths.append(image.path);

  // Held until the result is taken: the engine keeps one clustering result for every tool.
  auto locking = service.lockHeldResult();
  EngineHeldResultLock::Guard heldResult = co_await locking;
  if (!self) co_return;
  {
    EngineStream<bridge::ClusterProgress> stream = run.start(service, paths);
    while (true) {
      auto next = stream.next();
      const std::optional<bridge::ClusterProgress> item = co_await next;
      if (!self) co_return;
      if (!item) break;
      if (_cancelled) {
        // Closing the stream alone leaves the job running to its end, over the engine's last result.
        _host.stopAllFaceTasks();
        stream.cancel();
        break;
      }
      _setState(item->progress, QString::fromStdString(item->message));
    }
  }
  if (_cancelled) {
    _setState(_progress, fcCancelledMessage());
    co_return;
  }

  auto fetching = service.getLastClusterResult();
  const bridge::ClusterResult result = co_await fetching;
  heldResult.release();
  if (!self) co_return;
  if (!result.success) {
    const std::optional<QString> engineText =
        result.error_message ? std::optional<QString>(QString::fromStdString(*result.error_message)) : std::nullopt;
    page.notify(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineMessageFromText(engineText));
    co_return;
  }
  // The engine goes on past photos it cannot read; the user learns how many there were.
  const int unreadable = fcFailedPhotoCount(result.image_results);
  if (result.total_faces == 0) {
    page.warn(run.noFaceMessage);
    if (unreadable > 0) page.warn(fcUnreadablePhotosMessage(unreadable));
    co_return;
  }

  _setState(kSavingProgress, QStringLiteral("正在保存数据..."));
  ClusterRepository clusters(context.database, context.clock);
  auto saving = clusters.saveClusterResult(result.clusters, result.image_results, projectId, run.targetPersons);
  co_await saving;
  if (!self) co_return;
  _stored = true;
  _setState(1, QStringLiteral("完成！"));
  auto refreshing = _host.refreshProject();
  co_await refreshing;
  if (!self) co_return;
  _host.context().eventBus.emit(QString::fromLatin1(fc_events::kProjectUpdated),
                                QVariant::fromValue<qint64>(projectId));

  TrackEventFields finished;
  finished.result = 1;
  finished.durationMs = _host.context().clock->monotonicMs() - startedAt;
  finished.eventProps = QJsonObject{{QStringLiteral("input_count"), photoCount},
                                    {QStringLiteral("output_count"), photoCount},
                                    {QStringLiteral("success_count"), photoCount},
                                    {QStringLiteral("fail_count"), 0},
                                    {QStringLiteral("photo_count"), photoCount},
                                    {QStringLiteral("face_detected_count"), static_cast<qint64>(result.total_faces)},
                                    {QStringLiteral("cluster_count"), static_cast<qint64>(result.total_clusters)}};
  _track(QStringLiteral("face_cluster_task_finish"), taskId, finished);
  // Persons as the person list counts them: suspected clusters stand apart under 疑似分类.
  const std::int64_t persons = ClusterRepository::confirmedPersonCount(result.clusters);
  page.notify(InfoBarSeverity::Success, QStringLiteral("成功"),
              run.successPrefix + QStringLiteral("%1 个人脸，%2 个人物").arg(result.total_faces).arg(persons));
  if (unreadable > 0) page.warn(fcUnreadablePhotosMessage(unreadable));
}

QCoro::Task<> FcClusteringFlow::reset(std::shared_ptr<Page> page) {
  QPointer<FcClusteringFlow> self(this);
  const FcProjectDetailContext& context = _host.context();
  AiEngineErrorTracker* engineErrors = context.engineErrors;
  EventBus& eventBus = context.eventBus;
  const std::int64_t projectId = _host.project().id;
  try {
    ClusterRepository clusters(context.database, context.clock);
    auto resetting = clusters.resetClustering(projectId);
    co_await resetting;
    if (!self) co_return;
    auto unflagging = _host.setFileNameAutoNamedFlag(false);
    co_await unflagging;
    if (!self) co_return;
    valueOrThrow(_host.clearNamedCoverFiles());
    auto refreshing = _host.refreshProject();
    co_await refreshing;
    if (!self) co_return;
    eventBus.emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue<qint64>(projectId));
    page->notify(InfoBarSeverity::Success, QStringLiteral("成功"), QStringLiteral("已清除所有人物数据，可以重新开始分片"));
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("重新分片错误: ") + aiEngineErrorText(error);
    trackClusteringEngineError(engineErrors, error);
    page->notify(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineUserMessage(error, QStringLiteral("重新分片失败: ")));
  }
}
