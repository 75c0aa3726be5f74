#include "face_cluster/clustering/target_person_assignment.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "face_cluster/clustering/face_nodes.h"
#include "face_cluster/clustering/label_propagation.h"
#include "face_cluster/clustering/representative_face.h"
#include "face_cluster/clustering/same_image_cluster_split.h"
#include "runtime/logging.h"
#include "runtime/seconds_since.h"

namespace engine {
namespace {

constexpr std::string_view kTargetPersonLogModule = "vexilo_ai_native::face_cluster::target_person";

// A mixed cluster that holds target nodes and face nodes, each list in member order.
struct TargetGroup {
  std::vector<size_t> targets;
  std::vector<uint64_t> faces;  // global face indices (node index − T)
};

struct Assignment {
  size_t target = 0;
  size_t group = 0;
};

// Target node i: its embedding, score 1, a box of size 0 and a key that names no photo.
struct TargetNodes {
  explicit TargetNodes(size_t count) {
    for (size_t i = 0; i < count; ++i) keys.push_back(fmt::format("__TARGET_PERSON__{}__", i));
    placeholder.score = 1.0f;
  }
  std::vector<std::string> keys;
  bridge::FaceDetection placeholder;
};

FaceNodes mixed_nodes(std::span<const std::vector<float>> target_embeddings, const TargetNodes& targets,
                      const FaceNodes& faces) {
  FaceNodes nodes;
  for (size_t i = 0; i < target_embeddings.size(); ++i) {
    add_face_node(nodes, target_embeddings[i], targets.placeholder, targets.keys[i]);
  }
  nodes.features.insert(nodes.features.end(), faces.features.begin(), faces.features.end());
  auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(nodes.details.scores, faces.details.scores);
  append(nodes.details.detections, faces.details.detections);
  append(nodes.details.photo_keys, faces.details.photo_keys);
  return nodes;
}

std::vector<TargetGroup> target_groups(const std::vector<bridge::FaceCluster>& clusters, size_t target_count) {
  std::vector<TargetGroup> groups;
  for (const bridge::FaceCluster& cluster : clusters) {
    TargetGroup group;
    for (uint64_t node : cluster.face_indices) {
      if (node < target_count) {
        group.targets.push_back(node);
      } else {
        group.faces.push_back(node - target_count);
      }
    }
    if (!group.targets.empty() && !group.faces.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

// Per target its group with the most faces; on equal counts the later group.
std::map<size_t, size_t> best_group_of_targets(const std::vector<TargetGroup>& groups) {
  std::map<size_t, size_t> best;
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t target : groups[g].targets) {
      const auto [it, added] = best.try_emplace(target, g);
      if (!added && groups[g].faces.size() >= groups[it->second].faces.size()) it->second = g;
    }
  }
  return best;
}

// Each target gets at most one group: the largest group it represents.
std::vector<Assignment> assign_groups(const std::vector<TargetGroup>& groups) {
  const std::map<size_t, size_t> best = best_group_of_targets(groups);
  std::vector<Assignment> entries;
  for (size_t g = 0; g < groups.size(); ++g) {
    const auto& targets = groups[g].targets;
    const auto own = std::find_if(targets.begin(), targets.end(), [&](size_t t) { return best.at(t) == g; });
    entries.push_back({own != targets.end() ? *own : targets.front(), g});
  }
  std::stable_sort(entries.begin(), entries.end(), [&](const Assignment& a, const Assignment& b) {
    return groups[a.group].faces.size() > groups[b.group].faces.size();
  });
  std::vector<Assignment> assigned;
  for (const Assignment& entry : entries) {
    const bool has_group = std::any_of(assigned.begin(), assigned.end(),
                                       [&](const Assignment& a) { return a.target == entry.target; });
    if (!has_group) assigned.push_back(entry);
  }
  return assigned;
}

bridge::FaceCluster cluster_of(std::vector<uint64_t> faces, const FaceNodeDetails& face_details, uint64_t id) {
  bridge::FaceCluster cluster;
  cluster.cluster_id = id;
  cluster.representative_face_index = faces[pick_representative_face(faces, face_details)];
  cluster.face_count = faces.size();
  cluster.face_indices = std::move(faces);
  return cluster;
}

std::vector<bridge::ImageFaceResult> photos_with_faces(std::vector<bridge::ImageFaceResult> image_results) {
  std::erase_if(image_results, [](const bridge::ImageFaceResult& image) { return image.faces.empty(); });
  return image_results;
}

}  // namespace

std::expected<TargetPersonAssignment, EngineError> assign_faces_to_target_persons(
    std::span<const std::vector<float>> target_embeddings, std::vector<bridge::ImageFaceResult> image_results,
    double similarity_threshold, std::chrono::steady_clock::time_point clustering_start) {
  const size_t target_count = target_embeddings.size();
  const TargetNodes targets(target_count);
  const FaceNodes faces = collect_face_nodes(image_results);
  const FaceNodes nodes = mixed_nodes(target_embeddings, targets, faces);
  auto clustered = cluster_face_features(nodes, similarity_threshold);
  if (!clustered) return std::unexpected(std::move(clustered.error()));
  log_info(kTargetPersonLogModule, "混合聚类计算完成，耗时: {:.2f}s", seconds_since(clustering_start));
  const std::vector<bridge::FaceCluster> split = split_same_image_clusters(std::move(*clustered), nodes.details);

  std::vector<TargetGroup> groups = target_groups(split, target_count);
  TargetPersonAssignment result;
  std::vector<bool> matched(faces.details.scores.size(), false);
  for (const Assignment& assignment : assign_groups(groups)) {
    std::vector<uint64_t>& members = groups[assignment.group].faces;
    for (uint64_t face : members) matched[face] = true;
    result.clusters.push_back(cluster_of(std::move(members), faces.details, result.clusters.size()));
    result.clusters.back().target_person_index = assignment.target;
  }
  result.target_cluster_count = result.clusters.size();

  std::vector<uint64_t> unmatched;
  for (size_t face = 0; face < matched.size(); ++face) {
    if (!matched[face]) unmatched.push_back(face);
  }
  if (!unmatched.empty()) {
    const size_t count = unmatched.size();
    result.clusters.push_back(cluster_of(std::move(unmatched), faces.details, result.target_cluster_count));
    result.clusters.back().is_isolated = true;
    result.clusters.back().is_noise = true;
    log_info(kTargetPersonLogModule, "创建未分类聚类，包含 {} 个未匹配到目标人物的人脸", count);
  }
  result.kept_image_results = photos_with_faces(std::move(image_results));
  return result;
}

}  // namespace engine
