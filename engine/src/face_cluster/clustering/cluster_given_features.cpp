// clusterFaces: clustering faces given with their embeddings, without photos or models.
#include <fmt/format.h>

#include "face_cluster/clustering/clustering_bridge_functions.h"
#include "face_cluster/clustering/face_nodes.h"
#include "face_cluster/clustering/label_propagation.h"

namespace engine {
namespace {

// Reads inputs.front(), so the caller must rule out an empty list first. All vectors are tested
// for emptiness before any lengths are compared: with lengths 128, 64, 0 the error names index 2
// as empty, not index 1 as mismatched.
std::expected<void, EngineError> check_features(const std::vector<bridge::ClusterFaceInput>& inputs) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].feature.empty()) return std::unexpected(EngineError{fmt::format("特征向量为空: 索引 {}", i), {}});
  }
  const size_t length = inputs.front().feature.size();
  for (size_t i = 1; i < inputs.size(); ++i) {
    if (inputs[i].feature.size() != length) {
      return std::unexpected(EngineError{fmt::format("特征向量长度不一致: 索引 0 长度为 {}, 索引 {} 长度为 {}", length,
                                                     i, inputs[i].feature.size()),
                                         {}});
    }
  }
  return {};
}

}  // namespace

std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster_faces(std::vector<bridge::ClusterFaceInput> inputs,
                                                                           double similarity_threshold) {
  if (inputs.empty()) return std::vector<bridge::FaceCluster>{};
  if (auto checked = check_features(inputs); !checked) return std::unexpected(std::move(checked.error()));
  // The nodes keep views and pointers into `inputs`, which lives until this function returns. The
  // loop variable has to stay a reference, because a per-iteration copy would leave the nodes
  // dangling.
  FaceNodes nodes;
  for (const bridge::ClusterFaceInput& input : inputs) {
    add_face_node(nodes, input.feature, input.detection, input.image_path);
  }
  // One face has nothing to be compared with, so no graph is built and the fields not set here
  // keep their record defaults.
  if (inputs.size() == 1) {
    bridge::FaceCluster single;
    single.face_indices = {0};
    single.face_count = 1;
    return std::vector<bridge::FaceCluster>{std::move(single)};
  }
  return cluster_checked_face_features(nodes, similarity_threshold);
}

}  // namespace engine
