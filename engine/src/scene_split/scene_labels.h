// Scene labels from the scene embeddings: HDBSCAN, a relaxed retry when all is noise, merging of clusters
// with close centres, attaching of noise photos to a close cluster, clusters numbered by size.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

// Unit-length embeddings, one per photo; t the internal parameter; paths only for the log.
std::expected<std::vector<int32_t>, EngineError> scene_labels(std::span<const std::vector<float>> embeddings, double t,
                                                              std::span<const std::string> paths);

// Clusters renumbered by their photo count, largest 0; negative labels become -1. Unchanged when all are
// negative.
std::vector<int32_t> relabel_by_cluster_size(std::span<const int32_t> labels);

// The centroid cosine merge of clusters (>= 0) at `threshold`, then the renumbering by size.
std::vector<int32_t> merge_close_clusters(std::span<const std::vector<float>> embeddings,
                                          std::span<const int32_t> labels, float threshold);

// Noise photos join the cluster whose centroid is closest when the cosine reaches `threshold`.
std::vector<int32_t> attach_noise_photos(std::span<const std::vector<float>> embeddings,
                                         std::span<const int32_t> labels, float threshold);

void log_scene_labels(std::span<const std::string> paths, std::span<const int32_t> labels, std::string_view tag);

}  // namespace engine
