/*
 * Sets the isolated clusters aside, sorts the rest by one numeric key and appends the isolated
 * ones unchanged.
 */
#include "face_cluster/service/fc_cluster_sort.h"

#include <algorithm>
#include <iterator>

namespace {
double sortKey(const ClusterModel& cluster, ClusterSortType type) {
  if (type == ClusterSortType::imageCount) return static_cast<double>(cluster.imageCount);
  return cluster.averageConfidence.value_or(0.0);
}
}  // namespace

std::vector<ClusterModel> sortFcClusters(std::vector<ClusterModel> clusters, ClusterSortType type,
                                         ClusterSortOrder order) {
  std::vector<ClusterModel> sorted;
  std::vector<ClusterModel> isolated;
  // Clusters matching the predicate go to the first output, isolated; partition_copy keeps the
  // relative order in both.
  std::partition_copy(std::make_move_iterator(clusters.begin()), std::make_move_iterator(clusters.end()),
                      std::back_inserter(isolated), std::back_inserter(sorted),
                      [](const ClusterModel& cluster) { return cluster.isIsolated; });
  const bool ascending = order == ClusterSortOrder::ascending;
  std::sort(sorted.begin(), sorted.end(), [type, ascending](const ClusterModel& a, const ClusterModel& b) {
    // Descending swaps the operands instead of negating the result: two keys of 3 compare false
    // both ways, as std::sort requires of equal elements.
    return ascending ? sortKey(a, type) < sortKey(b, type) : sortKey(b, type) < sortKey(a, type);
  });
  sorted.insert(sorted.end(), std::make_move_iterator(isolated.begin()), std::make_move_iterator(isolated.end()));
  return sorted;
}
