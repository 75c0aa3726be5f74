#include "service/native/model_init_manager.h"

#include <QDebug>
#include <QJsonObject>
#include <qcoro/qcoroasyncgenerator.h>

#include <optional>

#include "bridge_client/engine_system_api.h"
#include "service/ai_model/model_bundle_files.h"
#include "service/ai_model/model_downloader.h"
#include "service/ai_model/model_file_check.h"
#include "service/ai_model/models.h"
#include "service/native/ai_engine_error.h"
#include "service/native/download_progress_text.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_id_registry.h"
#include "service/native/model_load_retry.h"
#include "service/native/model_state_error.h"
#include "service/native/onnx_infer_telemetry.h"
#include "service/native/performance_settings.h"
#include "service/native/telemetry_text.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "utils/app_paths.h"
#include "utils/shared_completion.h"

namespace {

const QString kModuleCode = QStringLiteral("model_mgr");
constexpr qsizetype kErrorMsgLimit = 200;

QString errorText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

std::optional<AiEngineErrorInfo> parsedEngineError(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return parseAiEngineError(error);
  }
}

TrackEventFields propsOnly(QJsonObject props) {
  TrackEventFields fields;
  fields.eventProps = std::move(props);
  return fields;
}

TrackEventFields outcome(bool succeeded, qint64 durationMs) {
  TrackEventFields fields;
  fields.result = succeeded ? 1 : 0;
  fields.durationMs = durationMs;
  return fields;
}

}  // namespace

void ModelPrepareCallbacks::downloadProgress(double progress, const QString& text) const {
  if (onDownloadProgress) onDownloadProgress(progress, text);
}

void ModelPrepareCallbacks::loadProgress(double fraction) const {
  if (onLoadProgress) onLoadProgress(fraction);
}

void ModelPrepareCallbacks::status(const QString& text) const {
  if (onStatus) onStatus(text);
}

ModelInitManager::ModelInitManager(ModelEngineClient& engine, ModelHttpClient& http, AppTelemetry& telemetry,
                                   OnnxInferTelemetry& inferTelemetry, std::shared_ptr<AppClock> clock)
    : _engine(engine), _http(http), _telemetry(telemetry), _inferTelemetry(inferTelemetry), _clock(std::move(clock)) {}

ModelInitManager::~ModelInitManager() = default;

qint64 ModelInitManager::elapsedSince(qint64 startMs) const { return _clock->monotonicMs() - startMs; }

QCoro::Task<> ModelInitManager::prepareAll(ModelPrepareCallbacks callbacks) {
  if (_ready) co_return;
  co_await prepareModelFiles(callbacks);
  co_await loadBasicModelSet(std::move(callbacks));
}

QCoro::Task<> ModelInitManager::prepareModelFiles(ModelPrepareCallbacks callbacks) {
  if (_ready) co_return;
  callbacks.status(QStringLiteral("正在加载内置模型包..."));
  co_await openBundle();
  const MissingModelFiles missing = co_await collectMissingFiles();
  if (!missing.isEmpty()) co_await downloadMissingFiles(missing, callbacks);
}

QCoro::Task<> ModelInitManager::openBundle() {
  const QString bundlePath = AppPaths::getVxaiBinPath();
  qDebug().noquote() << QStringLiteral("[STARTUP] initEmbeddedBundle 开始 path=") + bundlePath;
  const qint64 startMs = _clock->monotonicMs();
  co_await _engine.initEmbeddedBundle(bundlePath);
  qDebug().noquote() << QStringLiteral("[STARTUP] initEmbeddedBundle 结束 %1ms（细分见 [VXAI] 日志）").arg(elapsedSince(startMs));
}

QCoro::Task<MissingModelFiles> ModelInitManager::collectMissingFiles() {
  const qint64 startMs = _clock->monotonicMs();
  MissingModelFiles merged;
  for (const ModelFolderUrls& folder : Models::startupFolders()) {
    const qint64 folderStartMs = _clock->monotonicMs();
    const MissingModelFiles missing = co_await checkModelFiles(folder.urls, folder.folder);
    qDebug().noquote() << QStringLiteral("[STARTUP] checkModelFiles %1 %2ms missing=%3")
                              .arg(folder.folder)
                              .arg(elapsedSince(folderStartMs))
                              .arg(missing.size());
    merged.merge(missing);
  }
  const qint64 subtractStartMs = _clock->monotonicMs();
  MissingModelFiles remaining = co_await subtractEmbeddedSatisfied(merged, _engine);
  qDebug().noquote() << QStringLiteral("[STARTUP] subtractEmbeddedSatisfied %1ms in=%2 out=%3")
                            .arg(elapsedSince(subtractStartMs))
                            .arg(merged.size())
                            .arg(remaining.size());
  qDebug().noquote() << QStringLiteral("[STARTUP] collectMissingFiles %1ms missing=%2")
                            .arg(elapsedSince(startMs))
                            .arg(remaining.size());
  co_return remaining;
}

QCoro::Task<> ModelInitManager::downloadMissingFiles(MissingModelFiles missing, const ModelPrepareCallbacks& callbacks) {
  _telemetry.track(QStringLiteral("model_mgr_download_start"), kModuleCode,
                   propsOnly(QJsonObject{{QStringLiteral("file_count"), missing.size()}}));
  const qint64 startMs = _clock->monotonicMs();
  callbacks.downloadProgress(0.0, QStringLiteral("正在下载模型文件..."));
  std::exception_ptr failure;
  try {
    ModelDownloader downloader(_http);
    QCoro::AsyncGenerator<DownloadProgress> progressRecords = downloader.downloadModels(missing);
    QCORO_FOREACH(const DownloadProgress& progress, progressRecords) {
      callbacks.downloadProgress(progress.overallProgress(), downloadProgressText(progress));
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  TrackEventFields finish = outcome(!failure, elapsedSince(startMs));
  if (failure) finish.errorMsg = truncateForTelemetry(errorText(failure), kErrorMsgLimit);
  _telemetry.track(QStringLiteral("model_mgr_download_finish"), kModuleCode, finish);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ModelInitManager::loadBasicModelSet(ModelPrepareCallbacks callbacks) {
  if (_ready) co_return;
  if (const std::shared_ptr<SharedCompletion> inFlight = _basicLoad) {
    co_await SharedCompletion::wait(inFlight);
    co_return;
  }
  const auto completion = std::make_shared<SharedCompletion>();
  _basicLoad = completion;
  std::exception_ptr failure;
  try {
    co_await loadBasicModelsWithCpuRetry(callbacks);
  } catch (...) {
    failure = std::current_exception();
  }
  // Ready before the waiters resume, so that each of them finds the models there.
  _ready = !failure;
  _basicLoad.reset();
  completion->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ModelInitManager::waitWhileBasicModelsLoad() {
  const std::shared_ptr<SharedCompletion> inFlight = _basicLoad;
  if (!inFlight) co_return;
  try {
    co_await SharedCompletion::wait(inFlight);
  } catch (const std::exception&) {
    // Reported by whoever started the load; isReady() tells the outcome.
  }
}

QCoro::Task<bool> ModelInitManager::basicModelsLoaded() {
  co_await waitWhileBasicModelsLoad();
  co_return _ready;
}

QCoro::Task<> ModelInitManager::loadBasicModelsWithCpuRetry(const ModelPrepareCallbacks& callbacks) {
  QCoro::Task<> firstAttempt = loadBasicModels(callbacks);
  const bool retryOnCpu = co_await loadAttemptNeedsCpuRetry(std::move(firstAttempt));
  if (retryOnCpu) co_await retryLoadOnCpu(callbacks);
}

QCoro::Task<> ModelInitManager::retryLoadOnCpu(const ModelPrepareCallbacks& callbacks) {
  co_await resetLoadedState();
  co_await _engine.configureOnnxAcceleration(false);
  PerformanceSettings::persistAutoCpuFallbackIfUnset();
  co_await loadBasicModels(callbacks);
}

QCoro::Task<> ModelInitManager::loadBasicModels(const ModelPrepareCallbacks& callbacks) {
  const QStringList basicIds = co_await _engine.getBasicModelIds();
  ModelIdRegistry::assertBasicModelIdsKnown(basicIds);
  const QStringList deferredIds = co_await _engine.getDeferredModelIds();
  ModelIdRegistry::assertDeferredModelIdsKnown(deferredIds);

  const int count = static_cast<int>(basicIds.size());
  const QJsonObject countProps{{QStringLiteral("model_count"), count}};
  _telemetry.track(QStringLiteral("model_mgr_load_start"), kModuleCode, propsOnly(countProps));
  const qint64 startMs = _clock->monotonicMs();
  std::exception_ptr failure;
  try {
    for (int i = 0; i < count; ++i) {
      callbacks.loadProgress(static_cast<double>(i) / count);
      co_await loadSingleModel(basicIds[i]);
      callbacks.loadProgress(static_cast<double>(i + 1) / count);
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportBasicLoadFailure(failure, count, startMs);
    std::rethrow_exception(failure);
  }
  TrackEventFields finish = outcome(true, elapsedSince(startMs));
  finish.eventProps = countProps;
  _telemetry.track(QStringLiteral("model_mgr_load_finish"), kModuleCode, finish);
  co_await _inferTelemetry.flushReports();
}

QCoro::Task<> ModelInitManager::reportBasicLoadFailure(std::exception_ptr failure, int modelCount, qint64 startMs) {
  QJsonObject props{{QStringLiteral("model_count"), modelCount}};
  if (const std::optional<AiEngineErrorInfo> info = parsedEngineError(failure)) {
    if (!info->modelId.isEmpty()) props.insert(QStringLiteral("model_id"), info->modelId);
    props.insert(QStringLiteral("error_type"), info->errorType);
  }
  TrackEventFields finish = outcome(false, elapsedSince(startMs));
  finish.errorMsg = truncateForTelemetry(errorText(failure), kErrorMsgLimit);
  finish.eventProps = props;
  _telemetry.track(QStringLiteral("model_mgr_load_finish"), kModuleCode, finish);
  // The engine's GPU failure reports go out with the failure; a failed drain must not hide the load error.
  try {
    co_await _inferTelemetry.flushReports(true);
  } catch (const std::exception& drainError) {
    qWarning().noquote() << QStringLiteral("GPU 失败报告上报失败: ") + QString::fromUtf8(drainError.what());
  }
}

QCoro::Task<> ModelInitManager::loadSingleModel(QString modelId) {
  if (modelId == QLatin1StringView(model_ids::kOcr)) {
    co_await loadOcr();
    co_return;
  }
  const std::optional<QString> relativePath = ModelIdRegistry::relativeModelPath(modelId);
  if (!relativePath) throw ModelStateError(QStringLiteral("未知 AI 组件: ") + modelId);
  const QString resolved = co_await AppPaths::resolveModelFile(*relativePath);
  co_await _engine.loadModel(modelId, resolved, *relativePath);
}

QCoro::Task<> ModelInitManager::loadOcr() {
  // In the order of EngineSystemApi::kOcrRelativePaths.
  QStringList resolved;
  for (const std::string_view relativePath : EngineSystemApi::kOcrRelativePaths) {
    resolved.append(co_await AppPaths::resolveModelFile(QString::fromLatin1(relativePath)));
  }
  // Named rather than a braced temporary: GCC 12 destroys braced temporaries of a co_await twice.
  const OcrModelFiles files{.serverDetModelPath = resolved[0],
                            .mobileDetModelPath = resolved[1],
                            .clsModelPath = resolved[2],
                            .serverRecModelPath = resolved[3],
                            .mobileRecModelPath = resolved[4]};
  co_await _engine.loadOcr(files);
}

QCoro::Task<> ModelInitManager::resetLoadedState() {
  _ready = false;
  _packRefCounts.clear();
  _packLoads.clear();
  _loadedPacks.clear();
  co_await _engine.clearBasicModels();
}
