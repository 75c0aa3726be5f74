// Face clustering records: progress of long engine jobs and the persons a clustering run found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/face.h"

namespace bridge {

// A progress item of a long engine job. Some stages send a percentage in place of a fraction.
struct ClusterProgress {
  std::string stage;
  uint64_t current = 0;
  uint64_t total = 0;
  double progress = 0;
  std::string message;  // may be empty

  static auto fields(auto& self) { return std::tie(self.stage, self.current, self.total, self.progress, self.message); }
  bool operator==(const ClusterProgress&) const = default;
};

// Statistics over the face counts of a clustering run's clusters; the size figures are 0 without clusters.
struct ClusterStats {
  uint64_t total_faces = 0;
  uint64_t total_clusters = 0;
  uint64_t max_cluster_size = 0;
  uint64_t min_cluster_size = 0;
  double avg_cluster_size = 0;

  static auto fields(auto& self) {
    return std::tie(self.total_faces, self.total_clusters, self.max_cluster_size, self.min_cluster_size,
                    self.avg_cluster_size);
  }
  bool operator==(const ClusterStats&) const = default;
};

// One person found by clustering. Face indices count the faces of all image results of the job in order.
struct FaceCluster {
  uint64_t cluster_id = 0;
  std::vector<uint64_t> face_indices;
  uint64_t representative_face_index = 0;
  uint64_t face_count = 0;
  bool is_isolated = false;
  bool is_noise = false;  // collects faces that belong to no person
  std::optional<uint64_t> target_person_index;

  static auto fields(auto& self) {
    return std::tie(self.cluster_id, self.face_indices, self.representative_face_index, self.face_count,
                    self.is_isolated, self.is_noise, self.target_person_index);
  }
  bool operator==(const FaceCluster&) const = default;
};

// The outcome of a clustering job: per photo its faces, the persons found and their statistics.
struct ClusterResult {
  bool success = false;
  std::optional<std::string> error_message;
  uint64_t total_images = 0;
  uint64_t total_faces = 0;
  uint64_t total_clusters = 0;
  std::vector<ImageFaceResult> image_results;
  std::vector<FaceCluster> clusters;
  ClusterStats stats;

  static auto fields(auto& self) {
    return std::tie(self.success, self.error_message, self.total_images, self.total_faces, self.total_clusters,
                    self.image_results, self.clusters, self.stats);
  }
  bool operator==(const ClusterResult&) const = default;
};

}  // namespace bridge
