// The detection stage of a face batch job: the preparation workers and the single embedding consumer,
// run on two threads of the job and joined before the stage returns.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tbb/task_arena.h>

#include "bridge/records/face.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr const char* kProducerFailedText = "聚类预处理线程异常退出";
inline constexpr const char* kConsumerFailedText = "聚类推理线程异常退出";

// Starts the pool's threads now, so that a pool the system cannot give fails before any work is handed
// out. The error is the thread facility's own text.
std::expected<void, std::string> start_job_pool(tbb::task_arena& pool);

// What differs between the jobs: the per-image step, the consumer and the texts of a failed thread.
struct DetectionThreads {
  std::function<void(const FacePreprocessSettings&, const std::string&)> prepare_image;
  std::function<std::vector<bridge::ImageFaceResult>(EmbeddingConsumerInput)> consume;
  const char* producer_failed_text = kProducerFailedText;
  const char* consumer_failed_text = kConsumerFailedText;
};

// Runs `threads.prepare_image` for every path on `pool` (the producer thread) and `threads.consume` on
// the receiving side of a channel of `channel_capacity` (the consumer thread). `settings` comes without
// its send function; this gives it one. Result: the consumer's records, or the text of the thread that
// failed (the producer's first). Both threads have ended when this returns.
std::expected<std::vector<bridge::ImageFaceResult>, EngineError> run_detection_threads(
    const std::vector<std::string>& image_paths, FacePreprocessSettings settings, uint32_t channel_capacity,
    FaceEmbedder embed, tbb::task_arena& pool, const DetectionThreads& threads);

struct DetectionStageInput {
  const std::vector<std::string>* image_paths = nullptr;
  FacePreprocessSettings settings;  // without its send function; the stage gives it one
  ClusteringPreprocessLinks links;
  uint32_t pool_size = 1;
  FaceEmbedder embed;
};

// The clustering job's stage: `steps.prepare_image` with the job's progress and timing, and the
// clustering consumer. Result: the image results in the order the consumer received them.
std::expected<std::vector<bridge::ImageFaceResult>, EngineError> run_detection_stage(DetectionStageInput input,
                                                                                     tbb::task_arena& pool,
                                                                                     const BatchJobSteps& steps);

}  // namespace engine
