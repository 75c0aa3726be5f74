/*
 * Turns face embeddings into numbered clusters. Similar faces are linked in a graph, labels spread
 * along the links until they settle, and each label group is then split where its parts do not
 * support one another on average. The remaining labels become clusters with a representative,
 * sorted and numbered. Two entry points share these steps: one checks the input and logs timings,
 * the other expects checked input. Repeatable output rests on the fixed shuffle key, the
 * smaller-label tie rule and ordered grouping.
 */
#include "face_cluster/clustering/label_propagation.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <string_view>

#include <tbb/parallel_for.h>

#include "face_cluster/clustering/chacha12_rng.h"
#include "face_cluster/clustering/cluster_support.h"
#include "face_cluster/clustering/representative_face.h"
#include "face_cluster/clustering/similarity_links.h"
#include "runtime/logging.h"
#include "runtime/seconds_since.h"

namespace engine {
namespace {

constexpr std::string_view kClusteringLogModule = "vexilo_ai_native::face_cluster::clustering";
constexpr int kMaxRounds = 30;

// Any fixed key works; it only has to stay the same so that equal input clusters equally.
constexpr ChaCha12Rng::Key kShuffleSeed = {0x76, 0x65, 0x78, 0x69, 0x6c, 0x6f, 0x2d, 0x6c, 0x61, 0x62, 0x65,
                                           0x6c, 0x2d, 0x70, 0x72, 0x6f, 0x70, 0x61, 0x67, 0x61, 0x74, 0x69,
                                           0x6f, 0x6e, 0x2d, 0x73, 0x65, 0x65, 0x64, 0x2d, 0x30, 0x31};

// Fisher-Yates from the top: position u−1 swaps with a random position in 0 … u−1. Stopping at 2
// keeps the bound passed to uniform_below above zero and leaves empty and one-element lists alone.
void shuffle(std::vector<size_t>& order, ChaCha12Rng& rng) {
  for (size_t u = order.size(); u >= 2; --u) std::swap(order[u - 1], order[rng.uniform_below(u)]);
}

// Propagation alone lets a few faces that resemble two people carry one label across both.
std::vector<size_t> supported_labels(const FaceNodes& nodes, const AdjacencyLists& graph, double threshold) {
  // The same threshold serves twice: for a single link between two faces and for the average
  // similarity at which two parts may merge.
  return split_unsupported_groups(propagate_labels(graph), nodes.features, graph, threshold);
}

}  // namespace

// `neighbours` must not be empty, because the first label seen starts the search for the best.
// Every label must also be a valid index into `votes.counts`.
size_t vote_label(std::span<const size_t> neighbours, std::span<const size_t> labels, LabelVotes& votes) {
  votes.seen.clear();
  for (size_t neighbour : neighbours) {
    const size_t label = labels[neighbour];
    // The old count is tested, so a label enters `seen` only on its first vote.
    if (votes.counts[label]++ == 0) votes.seen.push_back(label);
  }
  size_t best = votes.seen.front();
  for (size_t label : votes.seen) {
    const size_t count = votes.counts[label];
    // The tie rule makes the outcome independent of neighbour order: labels 7, 3, 7, 3 count two
    // each, and 3 wins.
    if (count > votes.counts[best] || (count == votes.counts[best] && label < best)) best = label;
  }
  // Resetting only the labels seen restores the all-zero state at a cost that follows the number
  // of neighbours, not the number of faces.
  for (size_t label : votes.seen) votes.counts[label] = 0;
  return best;
}

AdjacencyLists build_similarity_graph(std::span<const std::span<const float>> features, double threshold) {
  const size_t n = features.size();
  std::vector<float> norms(n);
  // Each index writes only its own slot, so the parallel loop needs no lock.
  tbb::parallel_for(size_t{0}, n, [&](size_t i) { norms[i] = embedding_norm(features[i]); });
  const std::vector<std::vector<size_t>> later = similar_later_faces(features, norms, threshold);

  AdjacencyLists graph(n);
  // Each link is entered on both sides. Going through i in ascending order means graph[j] receives
  // its smaller neighbours first and its own later ones afterwards. With later[0] = {2} and
  // later[1] = {2}, graph[2] becomes {0, 1}.
  for (size_t i = 0; i < n; ++i) {
    for (size_t j : later[i]) {
      graph[i].push_back(j);
      graph[j].push_back(i);
    }
  }
  return graph;
}

std::vector<size_t> propagate_labels(const AdjacencyLists& graph) {
  const size_t n = graph.size();
  std::vector<size_t> labels(n);
  // Every face starts with its own index as label. Votes only pass existing labels on, so labels
  // stay below n and fit the vote counters.
  std::iota(labels.begin(), labels.end(), size_t{0});
  std::vector<size_t> order = labels;
  ChaCha12Rng rng(kShuffleSeed);
  LabelVotes votes(n);
  for (int round = 0; round < kMaxRounds; ++round) {
    // The order and the generator carry over from round to round, so each shuffle continues from
    // the previous one instead of repeating it.
    if (n > 1) shuffle(order, rng);
    bool changed = false;
    for (size_t face : order) {
      // A face without links keeps its own label and ends up alone; vote_label could not handle
      // its empty list.
      if (graph[face].empty()) continue;
      const size_t label = vote_label(graph[face], labels, votes);
      if (label != labels[face]) {
        // Written in place, so faces visited later in the round already vote with the new label.
        // For links 0–1 and 1–2 visited as 1, 0, 2: face 1 ties between 0 and 2 and takes 0, face
        // 0 stays, face 2 takes 0. The next round changes nothing and ends the loop.
        labels[face] = label;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return labels;
}

std::vector<bridge::FaceCluster> clusters_from_labels(std::span<const size_t> labels, const FaceNodeDetails& details) {
  // Groups in the order of their first face, so no map order reaches the result.
  std::map<size_t, size_t> group_of_label;
  std::vector<std::vector<uint64_t>> groups;
  for (size_t face = 0; face < labels.size(); ++face) {
    // A new label gets the next free group number, a known one returns its existing number. Labels
    // 5, 2, 5 give the groups {0, 2} and {1}.
    const auto [it, added] = group_of_label.try_emplace(labels[face], groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(face);
  }
  std::vector<bridge::FaceCluster> clusters;
  clusters.reserve(groups.size());
  for (std::vector<uint64_t>& members : groups) {
    bridge::FaceCluster cluster;
    // The pick is a position within `members`, so it is translated to a global face index here.
    // This and the face count must be read before `members` is moved into the cluster.
    cluster.representative_face_index = members[pick_representative_face(members, details)];
    cluster.face_count = members.size();
    cluster.face_indices = std::move(members);
    clusters.push_back(std::move(cluster));
  }
  // Members were added in ascending order, so the front is the smallest face index. No face is in
  // two groups, so fronts never tie and the order is fully determined although std::sort is not
  // stable.
  std::sort(clusters.begin(), clusters.end(), [](const bridge::FaceCluster& a, const bridge::FaceCluster& b) {
    if (a.face_count != b.face_count) return a.face_count > b.face_count;
    return a.face_indices.front() < b.face_indices.front();
  });
  // Numbered only after sorting, so the id equals the cluster's position and 0 is the largest
  // cluster.
  for (size_t i = 0; i < clusters.size(); ++i) clusters[i].cluster_id = i;
  return clusters;
}

std::vector<bridge::FaceCluster> cluster_checked_face_features(const FaceNodes& nodes, double threshold) {
  const AdjacencyLists graph = build_similarity_graph(nodes.features, threshold);
  return clusters_from_labels(supported_labels(nodes, graph, threshold), nodes.details);
}

std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster_face_features(const FaceNodes& nodes,
                                                                                   double threshold) {
  const size_t n = nodes.features.size();
  if (n == 0) return std::vector<bridge::FaceCluster>{};
  const FaceNodeDetails& details = nodes.details;
  // All lists share one face index, so a length mismatch would pair features with the wrong
  // details; it is rejected before the graph is built.
  if (details.scores.size() != n || details.detections.size() != n || details.photo_keys.size() != n) {
    return std::unexpected(EngineError{
        fmt::format("数据长度不一致: features={}, confidences={}, detections={}, face_index_to_image={}", n,
                    details.scores.size(), details.detections.size(), details.photo_keys.size()),
        {}});
  }
  if (nodes.features.front().empty()) return std::unexpected(EngineError{"特征向量为空", {}});
  if (n == 1) {
    bridge::FaceCluster single;
    single.face_indices = {0};
    single.face_count = 1;
    return std::vector<bridge::FaceCluster>{std::move(single)};
  }

  const auto graph_start = std::chrono::steady_clock::now();
  const AdjacencyLists graph = build_similarity_graph(nodes.features, threshold);
  const double graph_seconds = seconds_since(graph_start);
  const auto propagation_start = std::chrono::steady_clock::now();
  const std::vector<size_t> labels = supported_labels(nodes, graph, threshold);
  const double propagation_seconds = seconds_since(propagation_start);
  const auto grouping_start = std::chrono::steady_clock::now();
  std::vector<bridge::FaceCluster> clusters = clusters_from_labels(labels, details);
  log_info(kClusteringLogModule, "[fc_perf] 聚类子阶段 | N={} | 邻接矩阵={:.2f}s 标签传播={:.2f}s 建簇={:.2f}s", n, graph_seconds,
           propagation_seconds, seconds_since(grouping_start));
  return clusters;
}

}  // namespace engine
