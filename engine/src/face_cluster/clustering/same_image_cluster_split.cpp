#include "face_cluster/clustering/same_image_cluster_split.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "face_cluster/clustering/representative_face.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kOgpClusteringLogModule = "vexilo_ai_native::optimal_group_photo::ogp_clustering";

bool has_repeated_photo(const bridge::FaceCluster& cluster, const FaceNodeDetails& details) {
  std::set<std::string_view> photos;
  for (uint64_t face : cluster.face_indices) {
    if (!photos.insert(details.photo_key(face)).second) return true;
  }
  return false;
}

// Each face joins the first group that holds no face of its photo, or opens a new group.
std::vector<std::vector<uint64_t>> photo_exclusive_groups(const bridge::FaceCluster& cluster,
                                                          const FaceNodeDetails& details) {
  std::vector<std::vector<uint64_t>> groups;
  std::vector<std::set<std::string_view>> group_photos;
  for (uint64_t face : cluster.face_indices) {
    const std::string_view photo = details.photo_key(face);
    auto free_group = std::find_if(group_photos.begin(), group_photos.end(),
                                   [&](const std::set<std::string_view>& photos) { return !photos.contains(photo); });
    if (free_group == group_photos.end()) {
      groups.emplace_back();
      group_photos.emplace_back();
      free_group = group_photos.end() - 1;
    }
    groups[free_group - group_photos.begin()].push_back(face);
    free_group->insert(photo);
  }
  return groups;
}

bridge::FaceCluster cluster_of_group(std::vector<uint64_t> faces, const FaceNodeDetails& details) {
  bridge::FaceCluster cluster;
  cluster.representative_face_index = faces[pick_representative_face(faces, details)];
  cluster.face_count = faces.size();
  cluster.face_indices = std::move(faces);
  return cluster;
}

}  // namespace

std::vector<bridge::FaceCluster> split_same_image_clusters(std::vector<bridge::FaceCluster> clusters,
                                                           const FaceNodeDetails& details) {
  std::vector<bridge::FaceCluster> result;
  result.reserve(clusters.size());
  for (bridge::FaceCluster& cluster : clusters) {
    if (cluster.face_indices.size() < 2 || !has_repeated_photo(cluster, details)) {
      result.push_back(std::move(cluster));
      continue;
    }
    for (std::vector<uint64_t>& group : photo_exclusive_groups(cluster, details)) {
      result.push_back(cluster_of_group(std::move(group), details));
    }
  }
  if (result.size() != clusters.size()) {
    log_info(kOgpClusteringLogModule, "[ogp_cluster] 同图互斥拆簇: {} -> {} 簇", clusters.size(), result.size());
  }
  std::stable_sort(result.begin(), result.end(), [](const bridge::FaceCluster& a, const bridge::FaceCluster& b) {
    return a.face_count > b.face_count;
  });
  for (size_t i = 0; i < result.size(); ++i) result[i].cluster_id = i;
  return result;
}

}  // namespace engine
