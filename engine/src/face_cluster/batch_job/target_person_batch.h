// The target-person batch job ("按目标人物分片"): every face of the photos found and embedded, then
// sorted to the given target persons by clustering it together with their reference embeddings. Faces of
// no target person end in one unclassified cluster. The call returns a summary; the full result waits in
// LAST_CLUSTER_RESULT for getLastClusterResult.
#pragma once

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

inline constexpr const char* kNoTargetEmbeddingsText = "目标人物特征列表为空";
inline constexpr const char* kTargetProducerFailedText = "目标人物聚类预处理线程异常退出";
inline constexpr const char* kTargetConsumerFailedText = "目标人物聚类推理线程异常退出";

// The arguments of batchProcessWithTargetPersonsProgress but the stream; absent options take their
// defaults. The detection score threshold is not among them: this job always detects at 0.5.
struct TargetPersonBatchOptions {
  std::vector<std::string> image_paths;
  std::vector<std::vector<float>> target_embeddings;  // one per target person, in the app's order
  double similarity_threshold = 0;
  bool single_face_per_image = false;
  std::optional<bool> enable_saliency_detection;
  std::optional<float> saliency_threshold;
  std::optional<bool> use_whole_image_if_no_face;
  std::optional<float> face_quality_threshold;
};

// The per-photo work the driver hands out. Tests replace it to steer faces, order and failures.
struct TargetPersonJobSteps {
  std::function<void(const FacePreprocessSettings&, const std::string&)> prepare_image =
      preprocess_image_for_target_persons;
  std::function<FaceEmbedder(std::shared_ptr<SlotModel>)> make_embedder = recognition_embedder;
};

// The driver. Result: the summary (or the cancelled, no-targets or models-missing form), or an error.
std::expected<bridge::ClusterResult, EngineError> run_target_person_batch(TargetPersonBatchOptions options,
                                                                          ProgressSink sink,
                                                                          const TargetPersonJobSteps& steps = {});

// Job body of batchProcessWithTargetPersonsProgress: the driver under a guard; an error or an escaped
// failure leaves a failed result in LAST_CLUSTER_RESULT and comes back as the error.
std::expected<bridge::ClusterResult, EngineError> run_target_person_batch_job(TargetPersonBatchOptions options,
                                                                              ProgressSink sink,
                                                                              const TargetPersonJobSteps& steps = {});

}  // namespace engine
