// HDBSCAN density clustering over Euclidean distance: mutual-reachability minimum spanning tree, condensed
// tree by the minimum cluster size, clusters chosen by excess of mass. Quadratic in the number of points,
// which suits the photos of one person.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct HdbscanParams {
  size_t min_cluster_size = 5;
  size_t min_samples = 5;  // the point itself counts
  bool allow_single_cluster = false;
};

// One label per point: clusters 0, 1, 2 … in the order of the condensed tree, -1 for noise. Points are
// rows of equal length. Fails for parameters below 1 or rows of different lengths.
std::expected<std::vector<int32_t>, std::string> hdbscan_labels(std::span<const std::vector<float>> points,
                                                                const HdbscanParams& params);

}  // namespace engine
