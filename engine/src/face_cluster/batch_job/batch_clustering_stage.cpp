/*
 * Runs the clustering part of a batch job in a fixed order: collect the face features, cluster
 * them, split clusters by photo, mark isolated ones and clear the unclassified flags. Each step
 * works on the result of the one before, and the same cluster list is moved along rather than
 * rebuilt. Progress items between the steps carry fixed fractions, so they show which step was
 * reached and not measured work.
 */
#include "face_cluster/batch_job/batch_clustering_stage.h"

#include "face_cluster/batch_job/job_log_text.h"

#include <utility>

#include "face_cluster/batch_job/batch_job_log.h"
#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/face_nodes.h"
#include "face_cluster/clustering/label_propagation.h"
#include "face_cluster/clustering/same_image_cluster_split.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr const char* kClusteringStage = "clustering";

using Clock = std::chrono::steady_clock;


}  // namespace

std::expected<ClusteringStageOutcome, EngineError> run_clustering_stage(
    const std::vector<bridge::ImageFaceResult>& image_results, uint64_t face_count, double threshold,
    const ProgressSink& sink) {
  const uint64_t f = face_count;
  log_info(kBatchJobLogModule, "========== 开始聚类阶段 | {} 个人脸 ==========", f);
  post_cluster_progress(sink, kClusteringStage, 0, f, 0.85, kClusteringMessage);
  const auto stage_start = Clock::now();

  FaceNodes nodes = collect_face_nodes(image_results);
  log_info(kBatchJobLogModule, "特征收集完成，耗时: {:.2f}s", seconds_since(stage_start));
  post_cluster_progress(sink, kClusteringStage, 0, f, 0.86, kClusteringMessage);

  // A second clock, so the logged clustering time leaves out the feature collection; the time in
  // the outcome includes it.
  const auto clustering_start = Clock::now();
  auto clustered = cluster_face_features(nodes, threshold);
  // Returning here means no later progress item is posted and the caller gets the clustering error
  // unchanged.
  if (!clustered) return std::unexpected(std::move(clustered.error()));
  log_info(kBatchJobLogModule, "聚类计算完成，耗时: {:.2f}s", seconds_since(clustering_start));

  // The split takes over the cluster list and still reads the face details, so the nodes must stay
  // alive up to this point. It comes before the isolation step, which then judges the clusters as
  // they stand after splitting.
  std::vector<bridge::FaceCluster> clusters = split_same_image_clusters(std::move(*clustered), nodes.details);
  // Half the face count is a fixed marker for the middle of the stage, not a number of faces
  // processed.
  post_cluster_progress(sink, kClusteringStage, f / 2, f, 0.9, kClusteringMessage);

  const auto isolated_start = Clock::now();
  mark_isolated_clusters(clusters, image_results);
  log_info(kBatchJobLogModule, "孤立簇计算完成，耗时: {:.2f}s", seconds_since(isolated_start));
  post_cluster_progress(sink, kClusteringStage, f, f, 0.94, kClusteringMessage);
  // The collected nodes are not read after this point, so they are replaced with an empty set
  // before the closing steps.
  nodes = FaceNodes{};

  clear_unclassified_flags(clusters);
  // The time is taken here, so the final log line and progress item are not part of it.
  ClusteringStageOutcome outcome{.clusters = std::move(clusters), .clustering_time = Clock::now() - stage_start};
  log_info(kBatchJobLogModule, "========== 聚类阶段完成 | 总耗时: {:.2f}s | 结果: {} 个聚类 ==========", seconds_since(stage_start),
           outcome.clusters.size());
  post_cluster_progress(sink, kClusteringStage, f, f, 0.98, kClusteringMessage);
  return outcome;
}

}  // namespace engine
