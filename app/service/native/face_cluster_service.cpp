/*
 * Offers clustering, scene splitting and text recognition over the service's own client or the
 * process-wide one. Progress and result travel apart: a stream reports progress, and a separate
 * call then collects the result. Batch text recognition joins both steps and decodes each photo's
 * lines; for clustering and scene splitting the caller reads the stream and fetches the result
 * itself.
 */
#include "service/native/face_cluster_service.h"

#include "bridge_client/engine_api_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"

namespace {

// One photo's recognised lines: the engine writes them as a JSON array of strings.
QStringList decodeOcrLines(const QString& text) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
  // Both tests are needed, since a JSON object parses without error but is no array. "[]" gives an
  // empty list, while an empty text fails to parse and throws.
  if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
    throw FaceClusterResultFormatError(QStringLiteral("文字识别结果不是 JSON 数组: ") + text);
  }
  QStringList lines;
  for (const QJsonValue& entry : document.array()) {
    // toString() would turn a number into an empty line without notice, so one wrong entry such as
    // the 1 in ["a", 1] rejects the whole text.
    if (!entry.isString()) throw FaceClusterResultFormatError(QStringLiteral("文字识别结果含有非文本项: ") + text);
    lines.append(entry.toString());
  }
  return lines;
}

std::vector<std::vector<float>> toFloatEmbeddings(const std::vector<std::vector<double>>& embeddings) {
  std::vector<std::vector<float>> converted;
  converted.reserve(embeddings.size());
  for (const std::vector<double>& embedding : embeddings) converted.emplace_back(embedding.begin(), embedding.end());
  return converted;
}

// A separate coroutine, so that ocrDetectBatch can stay a plain function and still return a task
// when there is nothing to do.
QCoro::Task<QList<QStringList>> noOcrLines() { co_return {}; }

// Takes its arguments by value, so the coroutine's frame owns the API object, the paths and the
// callback, and it never reaches back into the service that started it.
QCoro::Task<QList<QStringList>> readOcrBatch(EngineFaceClusterApi api, bool fastOcr, QStringList imagePaths,
                                             FaceClusterService::OcrProgressCallback onProgress) {
  {
    // Dropping the stream releases its subscription, also when reading ends in an error.
    const EngineStream<bridge::OcrBatchProgress> stream = api.ocrDetectBatchWithProgress(imagePaths, fastOcr);
    // Read to the end even without a callback, because the texts are fetched only once the stream
    // is over.
    while (std::optional<bridge::OcrBatchProgress> item = co_await stream.next()) {
      if (onProgress) onProgress(*item);
    }
  }
  auto fetching = api.getLastOcrDetectBatchResult();
  const QStringList texts = co_await std::move(fetching);
  QList<QStringList> lines;
  lines.reserve(texts.size());
  // Keeps the engine's order, one entry per text; a single malformed text throws, and the whole
  // batch then gives no lines.
  for (const QString& text : texts) lines.append(decodeOcrLines(text));
  co_return lines;
}

}  // namespace

FaceClusterResultFormatError::FaceClusterResultFormatError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

// The client is chosen anew on each call, and engineClient() is reached only when the service has
// none of its own.
EngineFaceClusterApi FaceClusterService::_api() const {
  return EngineFaceClusterApi(_client != nullptr ? *_client : engineClient());
}

EngineStream<bridge::ClusterProgress> FaceClusterService::clusterWithProgress(const QStringList& imagePaths,
                                                                              bool singlePersonPhotos,
                                                                              double similarityThreshold,
                                                                              const FaceClusterOptions& options) const {
  // The threshold goes before the single-person flag here, the reverse of this method's own
  // parameters. Bool and double convert into each other implicitly, so a swap could compile
  // unnoticed.
  return _api().batchProcessWithProgress(imagePaths, similarityThreshold, singlePersonPhotos, options);
}

QCoro::Task<bridge::ClusterResult> FaceClusterService::getLastClusterResult() const {
  return _api().getLastClusterResult();
}

QCoro::Task<EngineHeldResultLock::Guard> FaceClusterService::lockHeldResult() const {
  // The lock comes from the client, so services that use the same client ask for the same lock.
  EngineApiClient& client = _client != nullptr ? *_client : engineClient();
  auto locking = client.heldResultLock(EngineHeldSlot::preview).acquire();
  co_return co_await locking;
}

EngineStream<bridge::ClusterProgress> FaceClusterService::clusterWithTargetPersonsProgress(
    bool enableSaliencyDetection, const QStringList& imagePaths, std::optional<double> saliencyThreshold,
    const std::vector<std::vector<double>>& targetEmbeddings, double faceQualityThreshold) const {
  TargetPersonBatchOptions options;
  options.enableSaliencyDetection = enableSaliencyDetection;
  // Without a caller's value the default in TargetPersonBatchOptions stays in force.
  if (saliencyThreshold) options.saliencyThreshold = static_cast<float>(*saliencyThreshold);
  options.faceQualityThreshold = static_cast<float>(faceQualityThreshold);
  // The similarity threshold is the class constant, so callers cannot choose it as they can in
  // clusterWithProgress.
  return _api().batchProcessWithTargetPersonsProgress(imagePaths, toFloatEmbeddings(targetEmbeddings),
                                                      kTargetPersonSimilarityThreshold, false, options);
}

EngineStream<bridge::ClusterProgress> FaceClusterService::fcSceneSplitWithProgress(
    const QString& sceneModelPath, const std::optional<QString>& saliencyModelPath, SceneSplitMode mode,
    double sensitivity, const QStringList& imagePaths) const {
  return _api().fcSceneSplitWithProgress(sceneModelPath, saliencyModelPath, mode, sensitivity, imagePaths);
}

QCoro::Task<QList<int32_t>> FaceClusterService::fcTakeSceneSplitLabels() const {
  return _api().fcTakeSceneSplitLabels();
}

QCoro::Task<QList<QStringList>> FaceClusterService::ocrDetectBatch(bool fastOcr, QStringList imagePaths,
                                                                   OcrProgressCallback onProgress) const {
  // With no paths the client is not even looked up, and onProgress is never called.
  if (imagePaths.isEmpty()) return noOcrLines();
  return readOcrBatch(_api(), fastOcr, std::move(imagePaths), std::move(onProgress));
}

// The single-photo call already returns a list of strings, so decodeOcrLines has no part here.
QCoro::Task<QStringList> FaceClusterService::ocrDetect(const QString& imagePath, bool fastOcr) const {
  return _api().ocrDetect(imagePath, fastOcr);
}

QCoro::Task<int64_t> FaceClusterService::cancelAllFaceTasks() const {
  auto cancelling = _api().cancelAllFaceTasks();
  // The engine's count is unsigned; it is converted below to the signed type this method returns.
  const uint64_t count = co_await std::move(cancelling);
  co_return static_cast<int64_t>(count);
}
