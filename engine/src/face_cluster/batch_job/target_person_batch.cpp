#include "face_cluster/batch_job/target_person_batch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "face_cluster/batch_job/batch_detection_stage.h"
#include "face_cluster/batch_job/batch_job_log.h"
#include "face_cluster/batch_job/batch_result_forms.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_job_envelope.h"
#include "face_cluster/batch_job/face_job_models.h"
#include "face_cluster/batch_job/job_log_text.h"
#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "face_cluster/clustering/target_person_assignment.h"
#include "runtime/cached_memory.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The per-image step's detection score threshold; the app cannot change it for this job.
constexpr float kDetectScoreThreshold = 0.5f;

using Clock = std::chrono::steady_clock;

// What a run keeps between its stages.
struct TargetPersonRun {
  const TargetPersonBatchOptions& options;
  const ProgressSink& sink;
  uint64_t task_id;
  uint64_t images;
  Clock::time_point job_start;
};

bridge::ClusterResult finish_cancelled(const TargetPersonRun& run) {
  log_info(kBatchJobLogModule, "任务 #{} 已取消，跳过混合聚类阶段", run.task_id);
  return settle_cancelled_face_job(run.sink, run.images);
}

bridge::ClusterResult finish_without_faces(const TargetPersonRun& run, std::vector<bridge::ImageFaceResult> results) {
  post_cluster_progress(run.sink, "completed", run.images, run.images, 1.0, "未检测到人脸");
  bridge::ClusterResult full = full_cluster_result(std::move(results), {});
  full.total_images = run.images;
  store_cluster_result(last_cluster_result(), std::move(full));
  return summary_cluster_result(run.images, 0);
}

// The mixed clustering of the target persons' reference embeddings with all faces.
std::expected<bridge::ClusterResult, EngineError> finish_with_assignment(const TargetPersonRun& run,
                                                                         std::vector<bridge::ImageFaceResult> results,
                                                                         uint64_t faces) {
  const uint64_t targets = run.options.target_embeddings.size();
  const uint64_t nodes = targets + faces;
  log_info(kBatchJobLogModule, "========== 开始混合聚类阶段 | {} 个目标人物，{} 个图片人脸 ==========", targets, faces);
  post_cluster_progress(run.sink, "clustering", 0, nodes, 0.85, kClusteringMessage);
  const auto clustering_start = Clock::now();

  auto assignment = assign_faces_to_target_persons(run.options.target_embeddings, std::move(results),
                                                   run.options.similarity_threshold, clustering_start);
  if (!assignment) return std::unexpected(std::move(assignment.error()));
  const uint64_t target_clusters = assignment->target_cluster_count;
  // Statistics over every cluster, the unclassified one included; the count names target clusters only.
  bridge::ClusterResult full =
      full_cluster_result(std::move(assignment->kept_image_results), std::move(assignment->clusters));
  full.total_images = run.images;
  full.total_clusters = target_clusters;

  log_info(kBatchJobLogModule, "========== 混合聚类阶段完成 | 总耗时: {:.2f}s | 结果: {} 个包含目标人物的聚类 ==========",
           seconds_since(clustering_start), target_clusters);
  post_cluster_progress(run.sink, "clustering", nodes, nodes, 0.98, kClusteringMessage);
  post_cluster_progress(run.sink, "completed", run.images, run.images, 1.0,
                        fmt::format("处理完成：{} 张图片，{} 个人脸，{} 个包含目标人物的聚类", run.images, faces,
                                    target_clusters));
  log_info(kBatchJobLogModule, "========== 按目标人物分片处理完成 | 总耗时: {:.2f}s | {} 张图片，{} 个人脸，{} 个聚类 ==========",
           seconds_since(run.job_start), run.images, faces, target_clusters);
  store_cluster_result(last_cluster_result(), std::move(full));
  release_cached_memory();
  return summary_cluster_result(run.images, faces);
}

}  // namespace

std::expected<bridge::ClusterResult, EngineError> run_target_person_batch(TargetPersonBatchOptions options,
                                                                          ProgressSink sink,
                                                                          const TargetPersonJobSteps& steps) {
  // Declared after `sink`, so the task is unregistered before the stream is released.
  const RunningTaskGuard task = register_running_task(kFaceClusteringTaskType);
  const auto job_start = Clock::now();
  const uint64_t n = options.image_paths.size();
  const bool saliency_enabled = options.enable_saliency_detection.value_or(false);
  log_info(kBatchJobLogModule, "显著性参数(目标人物): raw_enable={}, resolved_enable={}, raw_thresh={}, resolved_thresh={}",
           optional_text(options.enable_saliency_detection), saliency_enabled, optional_text(options.saliency_threshold),
           options.saliency_threshold.value_or(0.5f));

  // Checked before the models: without targets there is nothing to sort faces to.
  if (options.target_embeddings.empty()) return failed_cluster_result(kNoTargetEmbeddingsText);
  const std::optional<FaceJobModels> models = look_up_face_job_models();
  if (!models) return models_missing_cluster_result();
  if (saliency_enabled && !models->saliency) {
    log_warn(kBatchJobLogModule, "显著性检测未启用（模型未加载），将跳过显著性检测");
  }
  log_info(kBatchJobLogModule, "========== 开始按目标人物分片处理 | {} 张图片，{} 个目标人物，阈值: {} ==========", n,
           options.target_embeddings.size(), options.similarity_threshold);
  if (saliency_enabled && models->saliency) {
    log_info(kBatchJobLogModule, "显著性检测: 启用，阈值: {}", options.saliency_threshold.value_or(0.5f));
  }

  post_cluster_progress(sink, "detecting", 0, n, 0.0, fmt::format("正在处理 {} / {} 张", 1, std::max<uint64_t>(n, 1)));
  const auto detection_start = Clock::now();
  const BatchThreadSizing sizing = size_target_person_threads();
  tbb::task_arena pool(static_cast<int>(sizing.pool_size));
  if (auto started = start_job_pool(pool); !started) {
    return std::unexpected(EngineError{fmt::format("创建按目标人物聚类线程池失败: {}", started.error()), {}});
  }

  auto results = run_detection_threads(
      options.image_paths, resolve_preprocess_settings(options, kDetectScoreThreshold, task.task_id(), *models),
      sizing.pool_size, steps.make_embedder(models->recognition), pool,
      DetectionThreads{
          .prepare_image = steps.prepare_image,
          .consume = [&sink](EmbeddingConsumerInput input) {
            return run_target_person_embedding_consumer(std::move(input), sink);
          },
          .producer_failed_text = kTargetProducerFailedText,
          .consumer_failed_text = kTargetConsumerFailedText,
      });
  if (!results) return std::unexpected(std::move(results.error()));

  const TargetPersonRun run{
      .options = options, .sink = sink, .task_id = task.task_id(), .images = n, .job_start = job_start};
  // Looked at once, after both threads ended; a later mark leaves the run alone.
  if (is_task_cancelled(task.task_id())) return finish_cancelled(run);

  const uint64_t faces = count_faces(*results);
  log_info(kBatchJobLogModule, "========== 检测阶段完成 | 总耗时: {:.2f}s | {} 张图片，{} 个人脸 ==========",
           seconds_since(detection_start), n, faces);
  if (faces == 0) return finish_without_faces(run, std::move(*results));
  return finish_with_assignment(run, std::move(*results), faces);
}

std::expected<bridge::ClusterResult, EngineError> run_target_person_batch_job(TargetPersonBatchOptions options,
                                                                              ProgressSink sink,
                                                                              const TargetPersonJobSteps& steps) {
  return run_guarded_face_job(run_target_person_batch, std::move(options), std::move(sink), steps);
}

}  // namespace engine
