// The orders of the person list: confirmed persons by photo count or by mean face confidence, the isolated
// clusters after them in the order they had.
#pragma once

#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_cluster_model.h"

enum class ClusterSortType { imageCount, confidence };
enum class ClusterSortOrder { ascending, descending };

// Confirmed clusters sorted (a missing mean confidence counts as 0; ties in any order), then the isolated
// clusters in their present order.
APP_EXPORT std::vector<ClusterModel> sortFcClusters(std::vector<ClusterModel> clusters, ClusterSortType type,
                                                    ClusterSortOrder order);
