// clusterFromPreparedImageResults: clustering the faces of image results analysed before.
#include <chrono>
#include <string_view>

#include <fmt/format.h>

#include "face_cluster/clustering/cluster_result_assembly.h"
#include "face_cluster/clustering/clustering_bridge_functions.h"
#include "face_cluster/clustering/face_nodes.h"
#include "face_cluster/clustering/label_propagation.h"
#include "face_cluster/clustering/same_image_cluster_split.h"
#include "runtime/cached_memory.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/logging.h"
#include "runtime/seconds_since.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::face_cluster::service";

using Clock = std::chrono::steady_clock;

// Here `current` and `faces` count faces, while the "completed" posts below count photos.
void post_clustering(const ProgressSink& sink, uint64_t current, uint64_t faces, double progress) {
  post_cluster_progress(sink, "clustering", current, faces, progress, kClusteringMessage);
}

// A run without faces still stores a full result, with the photos and no clusters, so a later
// reader gets this run's outcome. The photo count is taken first because the list is moved away.
bridge::ClusterResult no_faces(std::vector<bridge::ImageFaceResult> image_results, const ProgressSink& sink) {
  const uint64_t photos = image_results.size();
  post_cluster_progress(sink, "completed", photos, photos, 1.0, "未检测到人脸");
  store_cluster_result(last_cluster_result(), full_cluster_result(std::move(image_results), {}));
  return summary_cluster_result(photos, 0);
}

}  // namespace

std::expected<bridge::ClusterResult, EngineError> cluster_from_prepared_image_results(
    std::vector<bridge::ImageFaceResult> image_results, double similarity_threshold,
    ProgressSinkOf<bridge::ClusterProgress> sink) {
  const auto job_start = Clock::now();
  const uint64_t photos = image_results.size();
  const uint64_t faces = count_faces(image_results);
  log_info(kLogModule, "========== cluster_from_prepared | {} 张图，{} 张脸，阈值 {} ==========", photos, faces,
           similarity_threshold);
  if (faces == 0) return no_faces(std::move(image_results), sink);

  post_clustering(sink, 0, faces, 0.85);
  const auto clustering_start = Clock::now();
  // The nodes point into `image_results`, so that list must be neither moved nor changed until
  // clustering and the same-photo split have finished with them.
  const FaceNodes nodes = collect_face_nodes(image_results);
  log_info(kLogModule, "特征收集完成，耗时: {:.2f}s", seconds_since(clustering_start));
  post_clustering(sink, 0, faces, 0.86);

  const auto step_start = Clock::now();
  auto clustered = cluster_face_features(nodes, similarity_threshold);
  // On an error the run ends here: no "completed" progress is posted and no result is stored.
  if (!clustered) return std::unexpected(std::move(clustered.error()));
  log_info(kLogModule, "聚类计算完成，耗时: {:.2f}s", seconds_since(step_start));
  // The split changes which faces a cluster holds, so it has to come before the isolation check,
  // which judges each cluster by the photos of its faces. It also comes before the cluster count
  // is taken.
  std::vector<bridge::FaceCluster> clusters = split_same_image_clusters(std::move(*clustered), nodes.details);
  // Integer division: 7 faces report 3 as done.
  post_clustering(sink, faces / 2, faces, 0.9);

  const auto isolated_start = Clock::now();
  mark_isolated_clusters(clusters, image_results);
  log_info(kLogModule, "孤立簇计算完成，耗时: {:.2f}s", seconds_since(isolated_start));
  post_clustering(sink, faces, faces, 0.94);
  clear_unclassified_flags(clusters);

  // Taken now because the clusters are moved into the stored result below, while the count is
  // still needed for the log and the final message.
  const size_t cluster_count = clusters.size();
  log_info(kLogModule, "========== cluster_from_prepared 聚类完成 | {:.2f}s | {} 簇 ==========",
           seconds_since(clustering_start), cluster_count);
  post_clustering(sink, faces, faces, 0.98);
  post_cluster_progress(sink, "completed", photos, photos, 1.0,
                        fmt::format("完成：{} 张照片，{} 张脸，{} 组", photos, faces, cluster_count));
  log_info(kLogModule, "========== cluster_from_prepared 总耗时 {:.2f}s | {} 图 {} 脸 {} 簇 ==========",
           seconds_since(job_start), photos, faces, cluster_count);

  // Both lists change owner here without a copy of their elements. Everything after this point may
  // use only the counts taken earlier, which is why the summary is built from `photos` and
  // `faces`.
  store_cluster_result(last_cluster_result(), full_cluster_result(std::move(image_results), std::move(clusters)));
  release_cached_memory();
  return summary_cluster_result(photos, faces);
}

}  // namespace engine
