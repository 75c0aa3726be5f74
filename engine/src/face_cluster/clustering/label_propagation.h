// Face clustering by label propagation over a cosine-similarity graph of the face embeddings.
//
// Pure computation: equal input gives equal output on every run (the shuffle generator has a fixed seed
// and no hash order reaches the result). The graph is spread over the data-parallel pool of the caller.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "bridge/records/cluster.h"
#include "face_cluster/clustering/face_nodes.h"
#include "runtime/engine_error.h"

namespace engine {

// For every face the ascending list of the faces it is linked to.
using AdjacencyLists = std::vector<std::vector<size_t>>;

// Links faces whose cosine similarity (single precision, over the shorter vector) is at least
// `threshold`. Faces with a zero norm have no links; a similarity that is not a number links nothing.
AdjacencyLists build_similarity_graph(std::span<const std::span<const float>> features, double threshold);

// Counters of vote_label, reused from face to face: one per face, all zero between calls.
struct LabelVotes {
  explicit LabelVotes(size_t face_count) : counts(face_count, 0) {}
  std::vector<size_t> counts;
  std::vector<size_t> seen;
};

// The label most of `neighbours` carry (labels as they are now); on equal counts the smallest label.
size_t vote_label(std::span<const size_t> neighbours, std::span<const size_t> labels, LabelVotes& votes);

// One label per face, each the index of some face: at most 30 rounds over a shuffled visiting order, each
// face taking the most frequent label among its links (the smaller label on a tie).
std::vector<size_t> propagate_labels(const AdjacencyLists& graph);

// Groups the faces by label, picks each group's representative, sorts by size (largest first, then by
// smallest face index) and numbers the clusters.
std::vector<bridge::FaceCluster> clusters_from_labels(std::span<const size_t> labels, const FaceNodeDetails& details);

// The whole clustering: propagation, then each label group split into the parts whose faces support one
// another on average (split_unsupported_groups). Errors: "数据长度不一致: features={}, confidences={}, detections={},
// face_index_to_image={}" and "特征向量为空" (first vector empty). Logs the timing of its stages.
std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster_face_features(const FaceNodes& nodes,
                                                                                   double threshold);

// Steps after the input checks, without timing or log: for callers that checked the input themselves.
std::vector<bridge::FaceCluster> cluster_checked_face_features(const FaceNodes& nodes, double threshold);

}  // namespace engine
