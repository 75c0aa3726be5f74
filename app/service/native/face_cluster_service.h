// The face-clustering jobs the controllers start in the engine: the streaming batch face pipeline and the
// fetch of its held result, clustering against target persons, text recognition of one or many photos,
// the scene-split labels, and stopping every running face task. Stateless: each controller makes its own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <bridge/records/cluster.h>
#include <bridge/records/progress.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_held_result_lock.h"

class EngineApiClient;

// The named values of the batch face pipeline; one left out reaches the engine as absent, so that the
// engine's own default applies.
using FaceClusterOptions = FaceBatchOptions;

// A text-recognition batch result that is not one JSON array of strings per photo.
class APP_EXPORT FaceClusterResultFormatError : public std::runtime_error {
 public:
  explicit FaceClusterResultFormatError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

class APP_EXPORT FaceClusterService {
 public:
  using OcrProgressCallback = std::function<void(const bridge::OcrBatchProgress&)>;

  // On the process-wide engine client (every call throws EngineStateError before the engine is started).
  FaceClusterService() = default;
  // On the given client, which must outlive the service.
  explicit FaceClusterService(EngineApiClient& client) : _client(&client) {}

  // Starts the batch face pipeline with the arguments unchanged; read the stream to its end (or cancel
  // it), then fetch the result once with getLastClusterResult.
  EngineStream<bridge::ClusterProgress> clusterWithProgress(const QStringList& imagePaths, bool singlePersonPhotos,
                                                            double similarityThreshold,
                                                            const FaceClusterOptions& options = {}) const;
  // The result the engine holds from the last batch face job; fails with the engine's text when none.
  QCoro::Task<bridge::ClusterResult> getLastClusterResult() const;
  // The engine keeps one clustering result for every tool: hold this from the start of a job's stream to
  // the end of its getLastClusterResult, so that no other job's result is taken in between.
  QCoro::Task<EngineHeldResultLock::Guard> lockHeldResult() const;

  // The same pipeline against target persons: faces go first to the given reference embeddings (converted
  // to 32-bit floats), with the similarity threshold 0.55 and the mode flag clear.
  EngineStream<bridge::ClusterProgress> clusterWithTargetPersonsProgress(
      bool enableSaliencyDetection, const QStringList& imagePaths, std::optional<double> saliencyThreshold,
      const std::vector<std::vector<double>>& targetEmbeddings, double faceQualityThreshold) const;
  // Starts a scene split of the photos; read the stream to its end, then take the labels once.
  EngineStream<bridge::ClusterProgress> fcSceneSplitWithProgress(const QString& sceneModelPath,
                                                                 const std::optional<QString>& saliencyModelPath,
                                                                 SceneSplitMode mode, double sensitivity,
                                                                 const QStringList& imagePaths) const;
  // The labels of the last scene split, one per photo in path order; the engine forgets them.
  QCoro::Task<QList<int32_t>> fcTakeSceneSplitLabels() const;

  // One list of recognised text lines per photo, in the engine's order; `onProgress` runs inline for
  // every progress item. No paths: an empty list, and the engine is not called.
  QCoro::Task<QList<QStringList>> ocrDetectBatch(bool fastOcr, QStringList imagePaths,
                                                 OcrProgressCallback onProgress) const;
  // The recognised text lines of one photo.
  QCoro::Task<QStringList> ocrDetect(const QString& imagePath, bool fastOcr) const;

  // Tells every running face task of the engine (not only this caller's) to stop; how many there were.
  QCoro::Task<int64_t> cancelAllFaceTasks() const;

  static constexpr double kTargetPersonSimilarityThreshold = 0.55;

 private:
  EngineFaceClusterApi _api() const;

  EngineApiClient* _client = nullptr;
};
