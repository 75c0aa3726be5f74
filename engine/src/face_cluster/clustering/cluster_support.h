// The check that every cluster of label propagation is one person as a whole, not a chain of people joined
// through a few faces that resemble both sides.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "face_cluster/clustering/label_propagation.h"

namespace engine {

// Splits each label group into the parts whose members support one another: inside a group, parts start
// as single faces and the linked pair of parts with the highest average cosine similarity over all their
// face pairs merges, as long as that average reaches `threshold`. Two parts that are linked only through
// faces resembling both, while their own faces stay far apart, are kept apart. Returns one label per face
// (each the smallest face index of its part); faces of different groups never share a label. Deterministic.
std::vector<size_t> split_unsupported_groups(std::span<const size_t> labels,
                                             std::span<const std::span<const float>> features,
                                             const AdjacencyLists& graph, double threshold);

}  // namespace engine
