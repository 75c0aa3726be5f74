// Two faces of one photo never belong to one person: clusters that hold such faces are split.
#pragma once

#include <vector>

#include "bridge/records/cluster.h"
#include "face_cluster/clustering/face_nodes.h"

namespace engine {

// Splits every cluster with two faces on one photo into groups without a repeated photo (each face joins
// the first group that has none of its photo), gives each group its representative, then sorts all
// clusters stably by size, largest first, and numbers them. Other clusters keep their fields.
std::vector<bridge::FaceCluster> split_same_image_clusters(std::vector<bridge::FaceCluster> clusters,
                                                           const FaceNodeDetails& details);

}  // namespace engine
