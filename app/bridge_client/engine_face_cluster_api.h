// The engine's face clustering calls: clustering photos into persons (plain, against target persons, or
// from face results the app holds), cancelling it, taking the result, and face avatars.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <bridge/records/cluster.h>
#include <bridge/records/face.h>
#include <bridge/records/face_avatar.h>
#include <bridge/records/progress.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

// The five landmark points of a stored face; every coordinate is absent when the face has none. The
// engine places the avatar by them only when all ten are present. Designated initialisers may name any
// subset.
struct FaceAvatarLandmarks {
  std::optional<float> leftEyeX{};
  std::optional<float> leftEyeY{};
  std::optional<float> rightEyeX{};
  std::optional<float> rightEyeY{};
  std::optional<float> noseX{};
  std::optional<float> noseY{};
  std::optional<float> leftMouthX{};
  std::optional<float> leftMouthY{};
  std::optional<float> rightMouthX{};
  std::optional<float> rightMouthY{};
};

// Options of batchProcessWithProgress; absent ones mean: saliency filter off, saliency threshold 0.5, no
// whole-photo face, quality threshold 0.3, detection score threshold 0.5, clustering on.
struct FaceBatchOptions {
  std::optional<bool> enableSaliencyDetection{};
  std::optional<float> saliencyThreshold{};
  std::optional<bool> useWholeImageIfNoFace{};
  std::optional<float> faceQualityThreshold{};
  std::optional<float> faceDetectScoreThreshold{};
  std::optional<bool> skipClustering{};
};

// Options of batchProcessWithTargetPersonsProgress, absent ones as for FaceBatchOptions.
struct TargetPersonBatchOptions {
  std::optional<bool> enableSaliencyDetection{};
  std::optional<float> saliencyThreshold{};
  std::optional<float> faceQualityThreshold{};
};

// What a scene split compares: the whole photo, or its background or subject as the saliency model sees
// them. The values are the engine's.
enum class SceneSplitMode : uint32_t { wholeImage = 0, background = 1, subject = 2 };

// Calls on the client; each sends its arguments before it returns. All may fail with the engine's text.
class APP_EXPORT EngineFaceClusterApi {
 public:
  // Side of a single avatar, in pixels.
  static constexpr uint32_t kAvatarOutputSize = 256;

  explicit EngineFaceClusterApi(EngineApiClient& client) : _client(&client) {}

  // The streaming clustering jobs: progress while they run; once the stream has ended,
  // getLastClusterResult takes the full result (a failed job also ends its stream normally).
  EngineStream<bridge::ClusterProgress> batchProcessWithProgress(const QStringList& imagePaths,
                                                                 double similarityThreshold,
                                                                 bool singlePersonPhotos,
                                                                 const FaceBatchOptions& options = {});
  // Faces go first to the target persons, one reference embedding each in the app's target order.
  EngineStream<bridge::ClusterProgress> batchProcessWithTargetPersonsProgress(
      const QStringList& imagePaths, const std::vector<std::vector<float>>& targetEmbeddings,
      double similarityThreshold, bool singlePersonPhotos, const TargetPersonBatchOptions& options = {});
  // Clusters faces the app already holds, without decoding or detecting again.
  EngineStream<bridge::ClusterProgress> clusterFromPreparedImageResults(
      const std::vector<bridge::ImageFaceResult>& imageResults, double similarityThreshold);
  // Marks every running face clustering job as cancelled; how many there were.
  QCoro::Task<uint64_t> cancelAllFaceTasks();
  // The result of the last clustering job; the engine gives it up, so a second call fails.
  QCoro::Task<bridge::ClusterResult> getLastClusterResult();

  // A square JPEG avatar around the face box (photo pixels), kAvatarOutputSize on a side.
  QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                            const FaceAvatarLandmarks& landmarks = {});
  // Crops every item in parallel and streams its progress; once the stream has ended,
  // getLastFaceAvatarBatchResult takes the avatars. wideCrop selects the wider crop of exported avatars.
  EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
      const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop);
  // One JPEG per item of the last batch, in item order, empty where a crop failed; the engine gives them
  // up, so a second call fails.
  QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult();

  // The texts recognised in one photo, best first; fastOcr picks the engine's fast lane.
  QCoro::Task<QStringList> ocrDetect(const QString& imagePath, bool fastOcr);
  // Recognises several photos with one progress item per finished photo; once the stream has ended,
  // getLastOcrDetectBatchResult takes the texts.
  EngineStream<bridge::OcrBatchProgress> ocrDetectBatchWithProgress(const QStringList& imagePaths, bool fastOcr);
  // One JSON array text of recognised strings per photo of the last batch, in path order; the engine gives
  // them up, so a second call fails.
  QCoro::Task<QStringList> getLastOcrDetectBatchResult();

  // Per text, in input order, the Chinese person name found in it, or none.
  QCoro::Task<QList<std::optional<QString>>> chineseNerExtractPersonNames(const QStringList& texts);
  // Splits the photos into scenes with the scene model, weighting background or subject by the saliency
  // model in those modes (absent in SceneSplitMode::wholeImage); once the stream has ended,
  // fcTakeSceneSplitLabels takes the labels.
  EngineStream<bridge::ClusterProgress> fcSceneSplitWithProgress(const QString& dinoModelPath,
                                                                 const std::optional<QString>& saliencyModelPath,
                                                                 SceneSplitMode splitMode, double sensitivity,
                                                                 const QStringList& imagePaths);
  // The scene label of every photo of the last split, in path order; -1 for a photo in no scene.
  QCoro::Task<QList<int32_t>> fcTakeSceneSplitLabels();

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once
// and sends nothing.
namespace EngineApi {

APP_EXPORT EngineStream<bridge::ClusterProgress> batchProcessWithProgress(const QStringList& imagePaths,
                                                                          double similarityThreshold,
                                                                          bool singlePersonPhotos,
                                                                          const FaceBatchOptions& options = {});
APP_EXPORT EngineStream<bridge::ClusterProgress> batchProcessWithTargetPersonsProgress(
    const QStringList& imagePaths, const std::vector<std::vector<float>>& targetEmbeddings,
    double similarityThreshold, bool singlePersonPhotos, const TargetPersonBatchOptions& options = {});
APP_EXPORT EngineStream<bridge::ClusterProgress> clusterFromPreparedImageResults(
    const std::vector<bridge::ImageFaceResult>& imageResults, double similarityThreshold);
APP_EXPORT QCoro::Task<uint64_t> cancelAllFaceTasks();
APP_EXPORT QCoro::Task<bridge::ClusterResult> getLastClusterResult();
APP_EXPORT QCoro::Task<QByteArray> extractFaceAvatar(const QString& imagePath, const bridge::FaceBox& box,
                                                     const FaceAvatarLandmarks& landmarks = {});
APP_EXPORT EngineStream<bridge::FaceAvatarBatchProgress> extractFaceAvatarsBatch(
    const std::vector<bridge::FaceAvatarBatchItem>& items, bool wideCrop);
APP_EXPORT QCoro::Task<QList<QByteArray>> getLastFaceAvatarBatchResult();
APP_EXPORT QCoro::Task<QStringList> ocrDetect(const QString& imagePath, bool fastOcr);
APP_EXPORT EngineStream<bridge::OcrBatchProgress> ocrDetectBatchWithProgress(const QStringList& imagePaths,
                                                                             bool fastOcr);
APP_EXPORT QCoro::Task<QStringList> getLastOcrDetectBatchResult();
APP_EXPORT QCoro::Task<QList<std::optional<QString>>> chineseNerExtractPersonNames(const QStringList& texts);
APP_EXPORT EngineStream<bridge::ClusterProgress> fcSceneSplitWithProgress(
    const QString& dinoModelPath, const std::optional<QString>& saliencyModelPath, SceneSplitMode splitMode,
    double sensitivity, const QStringList& imagePaths);
APP_EXPORT QCoro::Task<QList<int32_t>> fcTakeSceneSplitLabels();

}  // namespace EngineApi
