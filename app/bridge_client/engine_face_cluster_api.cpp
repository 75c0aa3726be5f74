/*
 * Sends face clustering, avatar, text recognition, name extraction and scene split requests to the
 * engine client, and turns the replies into Qt containers. Short requests answer with a task. Long
 * jobs answer with a progress stream and leave their result in the engine, so the caller first
 * reads the stream to its end and then calls the matching fetch. The three clustering jobs share
 * one such fetch, getLastClusterResult, so one job's result should be taken before the next job
 * starts. The free functions at the end forward to a temporary API object on the shared client.
 */
#include "bridge_client/engine_face_cluster_api.h"

#include <bridge/declarations/face_cluster.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

// A flag of the batch call that the engine reserves; always false.
constexpr bool kAvatarBatchReservedFlag = false;

// Every streaming job here keeps its result, or its failure, for the fetch that follows its stream.
constexpr auto kResultFetchedLater = EngineApiClient::StreamOutcome::fetchedLater;

// The target-person job's whole-photo fallback: the app never asks for it.
constexpr std::optional<bool> kNoWholeImageFallback{};

// Converts to UTF-8 one for one and keeps the order, empty strings included. Replies that are
// matched by position, such as scene labels or person names, depend on this: dropping an entry
// here would shift the ones after it.
std::vector<std::string> toStdStrings(const QStringList& texts) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(texts.size()));
  for (const QString& text : texts) out.push_back(text.toStdString());
  return out;
}

// Takes the reply by value so that the coroutine frame owns the task while it is suspended. The
// engine call itself is made when the argument is evaluated, before this coroutine begins. An
// exception from the reply passes through the co_await to whoever awaits the returned task.
QCoro::Task<QList<std::optional<QString>>> asOptionalStrings(
    QCoro::Task<std::vector<std::optional<std::string>>> reply) {
  const std::vector<std::optional<std::string>> texts = co_await reply;
  QList<std::optional<QString>> out;
  out.reserve(static_cast<qsizetype>(texts.size()));
  // An absent entry stays in the list as nullopt, so positions still match the input, and it
  // remains distinct from a present but empty string. For example, {"a", none, ""} becomes three
  // entries: "a", nullopt and an empty QString.
  for (const auto& text : texts) out.push_back(text ? std::optional(QString::fromStdString(*text)) : std::nullopt);
  co_return out;
}

// Copies the values in order and unchanged, so a label of -1 arrives as -1. It owns the reply task
// in its frame, as asOptionalStrings does.
QCoro::Task<QList<int32_t>> asIntList(QCoro::Task<std::vector<int32_t>> reply) {
  const std::vector<int32_t> values = co_await reply;
  co_return QList<int32_t>(values.begin(), values.end());
}

}  // namespace

EngineStream<bridge::ClusterProgress> EngineFaceClusterApi::batchProcessWithProgress(const QStringList& imagePaths,
                                                                                     double similarityThreshold,
                                                                                     bool singlePersonPhotos,
                                                                                     const FaceBatchOptions& options) {
  const auto& o = options;
  // The arguments are positional and follow the engine function: the sink comes before the options
  // here, not last. Optional fields are passed on as they are, so an absent one reaches the engine
  // as absent and no default is filled in on this side.
  return _client->callStream<FunctionId::batch_process_with_progress>(
      kResultFetchedLater, toStdStrings(imagePaths), similarityThreshold, singlePersonPhotos, kStreamSink,
      o.enableSaliencyDetection, o.saliencyThreshold, o.useWholeImageIfNoFace, o.faceQualityThreshold,
      o.faceDetectScoreThreshold, o.skipClustering);
}

EngineStream<bridge::ClusterProgress> EngineFaceClusterApi::batchProcessWithTargetPersonsProgress(
    const QStringList& imagePaths, const std::vector<std::vector<float>>& targetEmbeddings, double similarityThreshold,
    bool singlePersonPhotos, const TargetPersonBatchOptions& options) {
  const auto& o = options;
  // The list looks like that of batchProcessWithProgress but differs in three places: the
  // embeddings follow the paths, the whole-photo fallback is a fixed empty optional, and the list
  // ends at the face quality threshold. The empty optional still has to be passed, since it keeps
  // faceQualityThreshold in its own position.
  return _client->callStream<FunctionId::batch_process_with_target_persons_progress>(
      kResultFetchedLater, toStdStrings(imagePaths), targetEmbeddings, similarityThreshold, singlePersonPhotos,
      kStreamSink, o.enableSaliencyDetection, o.saliencyThreshold, kNoWholeImageFallback, o.faceQualityThreshold);
}

EngineStream<bridge::ClusterProgress> EngineFaceClusterApi::clusterFromPreparedImageResults(
    const std::vector<bridge::ImageFaceResult>& imageResults, double similarityThreshold) {
  // The face results travel in the call itself and no path list is sent beside them. There are no
  // options either, so the similarity threshold is the one setting a caller has.
  return _client->callStream<FunctionId::cluster_from_prepared_image_results>(kResultFetchedLater, imageResults,
                                                                              similarityThreshold, kStreamSink);
}

QCoro::Task<uint64_t> EngineFaceClusterApi::cancelAllFaceTasks() {
  // No job identifier is sent, so a caller cannot pick out one of several running jobs. A count of
  // 0 means that no job was there to cancel.
  return _client->call<FunctionId::cancel_all_face_tasks>();
}

QCoro::Task<bridge::ClusterResult> EngineFaceClusterApi::getLastClusterResult() {
  return _client->call<FunctionId::get_last_cluster_result>();
}

QCoro::Task<QByteArray> EngineFaceClusterApi::extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                                                const FaceAvatarLandmarks& landmarks) {
  const auto& l = landmarks;
  // The box is flattened to x, y, width, height, and the landmarks follow as x and y pairs: left
  // eye, right eye, nose, left mouth, right mouth. The ten landmark values share one type, so a
  // swapped pair would still compile. The engine takes the output size as an optional, hence the
  // wrapping of the constant.
  return EngineResults::asByteArray(_client->call<FunctionId::extract_face_avatar>(
      imagePath.toStdString(), box.x, box.y, box.width, box.height, l.leftEyeX, l.leftEyeY, l.rightEyeX, l.rightEyeY,
      l.noseX, l.noseY, l.leftMouthX, l.leftMouthY, l.rightMouthX, l.rightMouthY,
      std::optional<uint32_t>(kAvatarOutputSize)));
}

EngineStream<bridge::FaceAvatarBatchProgress> EngineFaceClusterApi::extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop) {
  // Two bools stand side by side here. Exchanging them would compile, but wideCrop would then land
  // in the reserved position and the crop choice would be lost.
  return _client->callStream<FunctionId::extract_face_avatars_batch>(kResultFetchedLater, items,
                                                                     kAvatarBatchReservedFlag, wideCrop, kStreamSink);
}

QCoro::Task<QList<QByteArray>> EngineFaceClusterApi::getLastFaceAvatarBatchResult() {
  return EngineResults::asByteArrays(_client->call<FunctionId::get_last_face_avatar_batch_result>());
}

QCoro::Task<QStringList> EngineFaceClusterApi::ocrDetect(const QString& imagePath, bool fastOcr) {
  return EngineResults::asStringList(_client->call<FunctionId::ocr_detect>(imagePath.toStdString(), fastOcr));
}

EngineStream<bridge::OcrBatchProgress> EngineFaceClusterApi::ocrDetectBatchWithProgress(const QStringList& imagePaths,
                                                                                        bool fastOcr) {
  return _client->callStream<FunctionId::ocr_detect_batch_with_progress>(kResultFetchedLater, toStdStrings(imagePaths),
                                                                         fastOcr, kStreamSink);
}

QCoro::Task<QStringList> EngineFaceClusterApi::getLastOcrDetectBatchResult() {
  // Goes through the same conversion as ocrDetect, yet the strings mean something else: here one
  // string is the JSON text for a whole photo, there one string is one recognised text.
  return EngineResults::asStringList(_client->call<FunctionId::get_last_ocr_detect_batch_result>());
}

QCoro::Task<QList<std::optional<QString>>> EngineFaceClusterApi::chineseNerExtractPersonNames(
    const QStringList& texts) {
  return asOptionalStrings(_client->call<FunctionId::chinese_ner_extract_person_names>(toStdStrings(texts)));
}

EngineStream<bridge::ClusterProgress> EngineFaceClusterApi::fcSceneSplitWithProgress(
    const QString& dinoModelPath, const std::optional<QString>& saliencyModelPath, SceneSplitMode splitMode,
    double sensitivity, const QStringList& imagePaths) {
  // Keeps "no saliency model" apart from an empty path: an absent argument stays nullopt rather
  // than becoming an empty string.
  const std::optional<std::string> saliency =
      saliencyModelPath ? std::optional(saliencyModelPath->toStdString()) : std::nullopt;
  // The split mode crosses as its underlying number, so SceneSplitMode::subject goes out as 2.
  // Renumbering the enum would change what the engine is asked to do. The paths come near the end
  // of this list, after the models and settings, unlike in the batch jobs.
  return _client->callStream<FunctionId::fc_scene_split_with_progress>(
      kResultFetchedLater, dinoModelPath.toStdString(), saliency, static_cast<uint32_t>(splitMode), sensitivity,
      toStdStrings(imagePaths), kStreamSink);
}

QCoro::Task<QList<int32_t>> EngineFaceClusterApi::fcTakeSceneSplitLabels() {
  return asIntList(_client->call<FunctionId::fc_take_scene_split_labels>());
}

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineFaceClusterApi faceClusterApi() { return EngineFaceClusterApi(engineClient()); }

}  // namespace

EngineStream<bridge::ClusterProgress> batchProcessWithProgress(const QStringList& imagePaths,
                                                               double similarityThreshold, bool singlePersonPhotos,
                                                               const FaceBatchOptions& options) {
  // The temporary API object ends with this statement while the stream lives on. The member passes
  // on the stream it got from the client, so the stream does not need the object.
  return faceClusterApi().batchProcessWithProgress(imagePaths, similarityThreshold, singlePersonPhotos, options);
}

EngineStream<bridge::ClusterProgress> batchProcessWithTargetPersonsProgress(
    const QStringList& imagePaths, const std::vector<std::vector<float>>& targetEmbeddings, double similarityThreshold,
    bool singlePersonPhotos, const TargetPersonBatchOptions& options) {
  return faceClusterApi().batchProcessWithTargetPersonsProgress(imagePaths, targetEmbeddings, similarityThreshold,
                                                                singlePersonPhotos, options);
}

EngineStream<bridge::ClusterProgress> clusterFromPreparedImageResults(
    const std::vector<bridge::ImageFaceResult>& imageResults, double similarityThreshold) {
  return faceClusterApi().clusterFromPreparedImageResults(imageResults, similarityThreshold);
}

QCoro::Task<uint64_t> cancelAllFaceTasks() { return faceClusterApi().cancelAllFaceTasks(); }

QCoro::Task<bridge::ClusterResult> getLastClusterResult() { return faceClusterApi().getLastClusterResult(); }

QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                          const FaceAvatarLandmarks& landmarks) {
  return faceClusterApi().extractFaceAvatar(imagePath, box, landmarks);
}

EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop) {
  return faceClusterApi().extractFaceAvatarsBatch(items, wideCrop);
}

QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult() {
  return faceClusterApi().getLastFaceAvatarBatchResult();
}

QCoro::Task<QStringList> ocrDetect(const QString& imagePath, bool fastOcr) {
  return faceClusterApi().ocrDetect(imagePath, fastOcr);
}

EngineStream<bridge::OcrBatchProgress> ocrDetectBatchWithProgress(const QStringList& imagePaths, bool fastOcr) {
  return faceClusterApi().ocrDetectBatchWithProgress(imagePaths, fastOcr);
}

QCoro::Task<QStringList> getLastOcrDetectBatchResult() { return faceClusterApi().getLastOcrDetectBatchResult(); }

QCoro::Task<QList<std::optional<QString>>> chineseNerExtractPersonNames(const QStringList& texts) {
  return faceClusterApi().chineseNerExtractPersonNames(texts);
}

EngineStream<bridge::ClusterProgress> fcSceneSplitWithProgress(const QString& dinoModelPath,
                                                               const std::optional<QString>& saliencyModelPath,
                                                               SceneSplitMode splitMode, double sensitivity,
                                                               const QStringList& imagePaths) {
  // The default arguments of this API stand in the header's declarations; this function has none,
  // so a caller must name the mode and pass nullopt when there is no saliency model.
  return faceClusterApi().fcSceneSplitWithProgress(dinoModelPath, saliencyModelPath, splitMode, sensitivity,
                                                   imagePaths);
}

QCoro::Task<QList<int32_t>> fcTakeSceneSplitLabels() { return faceClusterApi().fcTakeSceneSplitLabels(); }

}  // namespace EngineApi
