// Sorting faces to target persons: the reference embeddings are clustered together with all faces, so a
// face also reaches a target person through other faces; each target person gets at most one cluster.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/face.h"
#include "runtime/engine_error.h"

namespace engine {

struct TargetPersonAssignment {
  // The target clusters (each with its target_person_index), then the unclassified cluster if any.
  std::vector<bridge::FaceCluster> clusters;
  uint64_t target_cluster_count = 0;
  // The input's image results without the photos that have no face.
  std::vector<bridge::ImageFaceResult> kept_image_results;
};

// Target embeddings: T ≥ 1 lists; image results: the F ≥ 1 faces with one embedding each. Errors are
// those of cluster_face_features ("特征向量为空" when the first target embedding is empty).
std::expected<TargetPersonAssignment, EngineError> assign_faces_to_target_persons(
    std::span<const std::vector<float>> target_embeddings, std::vector<bridge::ImageFaceResult> image_results,
    double similarity_threshold, std::chrono::steady_clock::time_point clustering_start);

}  // namespace engine
