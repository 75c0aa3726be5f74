// Finishing a photo-based clustering run: isolated clusters, statistics and the result records.
//
// The finishing sequence of a run is: split_same_image_clusters, mark_isolated_clusters,
// clear_unclassified_flags, compute_cluster_stats, full_cluster_result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/face.h"

namespace engine {

// A cluster is isolated when its faces are on one photo, or on 2 to 5 photos that all have a 256-bit
// hash and whose hashes pairwise differ in fewer than 6 bits (a burst of near-identical shots).
void mark_isolated_clusters(std::vector<bridge::FaceCluster>& clusters,
                            std::span<const bridge::ImageFaceResult> image_results);

void clear_unclassified_flags(std::vector<bridge::FaceCluster>& clusters);

bridge::ClusterStats compute_cluster_stats(std::span<const bridge::FaceCluster> clusters);

// Number of faces of all photos.
uint64_t count_faces(std::span<const bridge::ImageFaceResult> image_results);

// The full result of a finished run: the photos, the clusters and their statistics.
bridge::ClusterResult full_cluster_result(std::vector<bridge::ImageFaceResult> image_results,
                                          std::vector<bridge::FaceCluster> clusters);

// The reply of a streaming run that kept its full result: counts of photos and faces, no lists.
bridge::ClusterResult summary_cluster_result(uint64_t total_images, uint64_t total_faces);

// A run that failed as a whole: the text as error, zero counts, empty lists.
bridge::ClusterResult failed_cluster_result(std::string error);

}  // namespace engine
