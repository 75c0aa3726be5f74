/*
 * Runs one clustering job from task registration to summary. run_face_cluster_batch looks up the
 * models, sizes and starts a pool, runs the detection stage and then picks one of four endings:
 * cancelled, no faces, detection only or clustered. The last three post a "completed" item, put
 * the full result in last_cluster_result() and return only the counts. A pool that can't start and
 * a failed stage come back as EngineError, while missing models come back as an ordinary
 * ClusterResult. The checks after detection depend on their order, since each ending assumes the
 * earlier ones didn't apply.
 */
#include "face_cluster/batch_job/face_cluster_batch.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "face_cluster/batch_job/batch_clustering_stage.h"
#include "face_cluster/batch_job/batch_detection_stage.h"
#include "face_cluster/batch_job/batch_job_log.h"
#include "face_cluster/batch_job/batch_result_forms.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_job_envelope.h"
#include "face_cluster/batch_job/face_job_models.h"
#include "face_cluster/batch_job/job_log_text.h"
#include "face_cluster/batch_job/pipeline_timing_report.h"
#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "face_cluster/preprocess/detection_progress.h"
#include "runtime/cached_memory.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// What a run keeps between its stages.
struct BatchRun {
  // References to the driver's own parameters: a BatchRun must not outlive the call that made it.
  const FaceClusterBatchOptions& options;
  const ProgressSink& sink;
  uint64_t task_id;
  uint64_t images;
  // Taken before the model lookup, so the total time covers more than the detection and clustering
  // stages.
  Clock::time_point job_start;
};

bridge::ClusterResult finish_cancelled(const BatchRun& run) {
  log_info(kBatchJobLogModule, "任务 #{} 已取消，跳过聚类阶段", run.task_id);
  return settle_cancelled_face_job(run.sink, run.images);
}

// The stored result keeps the per-photo records, including the errors of photos that failed, with
// an empty cluster list. The returned summary carries just the photo count and 0 faces.
bridge::ClusterResult finish_without_faces(const BatchRun& run, std::vector<bridge::ImageFaceResult> results) {
  post_cluster_progress(run.sink, "completed", run.images, run.images, 1.0, "未检测到人脸");
  store_cluster_result(last_cluster_result(), full_cluster_result(std::move(results), {}));
  return summary_cluster_result(run.images, 0);
}

// `faces` is counted by the caller before `results` is moved in, and the same figure goes to the
// progress text, the logs and the summary.
bridge::ClusterResult finish_detection_only(const BatchRun& run, std::vector<bridge::ImageFaceResult> results,
                                            uint64_t faces) {
  log_info(kBatchJobLogModule, "========== 跳过聚类 | {} 张图 {} 张脸（仅检测+提特征）==========", run.images, faces);
  post_cluster_progress(run.sink, "completed", run.images, run.images, 1.0,
                        fmt::format("完成：{} 张照片，{} 张脸", run.images, faces));
  store_cluster_result(last_cluster_result(), detection_only_cluster_result(std::move(results)));
  release_cached_memory();
  log_info(kBatchJobLogModule, "========== 批量处理完成（无聚类）| 总耗时: {:.2f}s | {} 张图片，{} 个人脸 ==========",
           seconds_since(run.job_start), run.images, faces);
  return summary_cluster_result(run.images, faces);
}

// Returns early with the stage's error, before a "completed" item is posted or a result is stored
// here. `detection_time` is passed in only for the timing summary.
std::expected<bridge::ClusterResult, EngineError> finish_with_clustering(const BatchRun& run,
                                                                         std::vector<bridge::ImageFaceResult> results,
                                                                         uint64_t faces,
                                                                         std::chrono::nanoseconds detection_time) {
  // `results` is lent to the stage and moved into the stored result only afterwards, because the
  // stage needs the embeddings.
  auto stage = run_clustering_stage(results, faces, run.options.similarity_threshold, run.sink);
  if (!stage) return std::unexpected(std::move(stage.error()));
  // Read now, since the clusters are moved away when the result is stored.
  const uint64_t clusters = stage->clusters.size();
  post_cluster_progress(run.sink, "completed", run.images, run.images, 1.0,
                        fmt::format("完成：{} 张照片，{} 张脸，{} 组", run.images, faces, clusters));
  // Measured once, so the log line and the pipeline summary give the same total.
  const auto total_time = Clock::now() - run.job_start;
  log_info(kBatchJobLogModule, "========== 批量处理完成 | 总耗时: {:.2f}s | {} 张图片，{} 个人脸，{} 个聚类 ==========",
           std::chrono::duration<double>(total_time).count(), run.images, faces, clusters);
  log_pipeline_summary(detection_time, stage->clustering_time, total_time, faces, clusters);
  store_cluster_result(last_cluster_result(), full_cluster_result(std::move(results), std::move(stage->clusters)));
  release_cached_memory();
  return summary_cluster_result(run.images, faces);
}

// Logs the raw optionals beside the resolved values, so an absent argument can be told from one
// sent with the default. The fallbacks of 0.5 and false are written out again where the driver
// uses them and must be changed together.
void log_saliency_arguments(const FaceClusterBatchOptions& options, bool saliency_enabled) {
  log_info(kBatchJobLogModule,
           "显著性参数: raw_enable={}, resolved_enable={}, raw_thresh={}, resolved_thresh={}, det_score={}",
           optional_text(options.enable_saliency_detection), saliency_enabled,
           optional_text(options.saliency_threshold), options.saliency_threshold.value_or(0.5f),
           options.face_detect_score_threshold.value_or(0.5f));
}

}  // namespace

std::expected<bridge::ClusterResult, EngineError> run_face_cluster_batch(FaceClusterBatchOptions options,
                                                                         ProgressSink sink,
                                                                         const BatchJobSteps& steps) {
  // Declared after `sink`, so the task is unregistered before the stream is released.
  const RunningTaskGuard task = register_running_task(kFaceClusteringTaskType);
  // Two clocks run in the driver: this one for the whole job, and `detection_start` for the
  // detection stage.
  const auto job_start = Clock::now();
  const uint64_t n = options.image_paths.size();
  const bool saliency_enabled = options.enable_saliency_detection.value_or(false);
  log_saliency_arguments(options, saliency_enabled);

  const std::optional<FaceJobModels> models = look_up_face_job_models();
  // Returned as a value, not as an error, so the caller must look at the result's success flag. No
  // progress item has been posted at this point.
  if (!models) return models_missing_cluster_result();
  // A missing saliency model isn't fatal: the job logs a warning and goes on without that check.
  if (saliency_enabled && !models->saliency) {
    log_warn(kBatchJobLogModule, "显著性检测未启用（模型未加载），将跳过显著性检测");
  }
  log_info(kBatchJobLogModule, "========== 开始批量处理 {} 张图片，阈值: {} ==========", n, options.similarity_threshold);
  if (saliency_enabled && models->saliency) {
    log_info(kBatchJobLogModule, "显著性检测: 启用，阈值: {}", options.saliency_threshold.value_or(0.5f));
  }

  // The text names the photo being worked on, while the numbers count photos done. For 5 photos it
  // reads 1 / 5 with 0 done; the max turns an empty job's text into 1 / 1 instead of 1 / 0.
  post_cluster_progress(sink, "detecting", 0, n, 0.0, fmt::format("正在处理 {} / {} 张", 1, std::max<uint64_t>(n, 1)));
  const auto detection_start = Clock::now();
  const BatchThreadSizing sizing = size_batch_threads();
  // The arena belongs to this call and is created before the detection stage that borrows it, so
  // it is still there when the stage's threads are joined.
  tbb::task_arena pool(static_cast<int>(sizing.pool_size));
  // Checked before the stage starts, so a pool failure returns without a channel or a thread
  // having been created.
  if (auto started = start_job_pool(pool); !started) {
    return std::unexpected(EngineError{fmt::format("创建聚类线程池失败: {}", started.error()), {}});
  }

  // Progress and timing are shared with the preparation links. The same objects are also updated
  // by the embedding consumer, so both halves of the pipeline add to one set of counters.
  auto progress = std::make_shared<DetectionProgress>(sink, n);
  auto timing = std::make_shared<PipelineTiming>();
  auto results = run_detection_stage(
      DetectionStageInput{
          .image_paths = &options.image_paths,
          .settings = resolve_preprocess_settings(options, options.face_detect_score_threshold.value_or(0.5f),
                                                  task.task_id(), *models),
          .links = ClusteringPreprocessLinks{.progress = progress, .timing = timing},
          .pool_size = sizing.pool_size,
          .embed = steps.make_embedder(models->recognition),
      },
      pool, steps);
  // Drops the driver's own reference once the stage has joined its threads, before an ending posts
  // its items. `timing` is kept because the stage report below still reads it.
  progress.reset();
  if (!results) return std::unexpected(std::move(results.error()));

  const BatchRun run{.options = options, .sink = sink, .task_id = task.task_id(), .images = n, .job_start = job_start};
  // Has to come before the results are used: after a cancellation the consumer may have stopped
  // early, and its short list would pass for a complete one.
  if (is_task_cancelled(task.task_id())) return finish_cancelled(run);

  // Counts from before the thread sizing, so it includes starting the pool as well as the stage
  // itself.
  const auto detection_time = Clock::now() - detection_start;
  const uint64_t faces = count_faces(*results);
  const double detection_seconds = std::chrono::duration<double>(detection_time).count();
  log_info(kBatchJobLogModule, "========== 检测阶段完成 | 总耗时: {:.2f}s | {} 张图片，{} 个人脸 | 平均: {:.2f}s/张 ==========",
           detection_seconds, n, faces, detection_seconds / static_cast<double>(n));
  log_detection_stage_report(DetectionStageFigures{.label = "分片",
                                                   .wall_seconds = detection_seconds,
                                                   .images = n,
                                                   .faces = faces,
                                                   .mode = sizing.mode(),
                                                   .pool_size = sizing.pool_size},
                             *timing);
  // Tested before `skip_clustering`, so a job without faces ends in the no-faces form even when
  // clustering was to be skipped. It also means that the clustering stage is entered only with at
  // least one face.
  if (faces == 0) return finish_without_faces(run, std::move(*results));
  if (options.skip_clustering.value_or(false)) return finish_detection_only(run, std::move(*results), faces);
  return finish_with_clustering(run, std::move(*results), faces, detection_time);
}

std::expected<bridge::ClusterResult, EngineError> run_face_cluster_batch_job(FaceClusterBatchOptions options,
                                                                             ProgressSink sink,
                                                                             const BatchJobSteps& steps) {
  // The driver is passed as a function with its arguments, so the guard covers the whole run, from
  // registering the task to building the summary.
  return run_guarded_face_job(run_face_cluster_batch, std::move(options), std::move(sink), steps);
}

}  // namespace engine
