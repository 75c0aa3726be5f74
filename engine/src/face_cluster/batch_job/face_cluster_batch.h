// The face clustering batch job: every face of every photo found and embedded, then grouped into persons.
//
// Photos are prepared in parallel on a pool of the job's own, handed one by one through a bounded channel
// to a single embedding thread, then clustered on the job's thread. The call returns a summary; the full
// result waits in LAST_CLUSTER_RESULT for getLastClusterResult.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "face_cluster/batch_job/embedding_consumer.h"
#include "face_cluster/preprocess/face_preprocess.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// The arguments of batchProcessWithProgress but the stream; absent options take their defaults.
struct FaceClusterBatchOptions {
  std::vector<std::string> image_paths;
  double similarity_threshold = 0;
  bool single_face_per_image = false;
  std::optional<bool> enable_saliency_detection;
  std::optional<float> saliency_threshold;
  std::optional<bool> use_whole_image_if_no_face;
  std::optional<float> face_quality_threshold;
  std::optional<float> face_detect_score_threshold;
  std::optional<bool> skip_clustering;
};

// The per-photo work the driver hands out. Tests replace it to steer faces, order and failures.
struct BatchJobSteps {
  std::function<void(const FacePreprocessSettings&, const ClusteringPreprocessLinks&, const std::string&)>
      prepare_image = preprocess_image_for_clustering;
  std::function<FaceEmbedder(std::shared_ptr<SlotModel>)> make_embedder = recognition_embedder;
};

// The driver. Result: the summary (or the cancelled or models-missing form), or an error text.
std::expected<bridge::ClusterResult, EngineError> run_face_cluster_batch(FaceClusterBatchOptions options,
                                                                         ProgressSink sink,
                                                                         const BatchJobSteps& steps = {});

// Job body of batchProcessWithProgress: the driver under a guard; an error or an escaped failure leaves a
// failed result in LAST_CLUSTER_RESULT and comes back as the error ("分片处理异常: {}" for a failure).
std::expected<bridge::ClusterResult, EngineError> run_face_cluster_batch_job(FaceClusterBatchOptions options,
                                                                             ProgressSink sink,
                                                                             const BatchJobSteps& steps = {});

}  // namespace engine
