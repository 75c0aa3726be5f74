// The "current of total" a clustering progress item shows: none for items without a total; the processed
// count plus one, at most the total (a processed count at the largest value gives 1).
#pragma once

#include <bridge/records/cluster.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

inline std::optional<std::pair<std::uint64_t, std::uint64_t>> ogpClusterProgressCount(const bridge::ClusterProgress& item) {
  if (item.total < 1) return std::nullopt;
  const std::uint64_t current =
      item.current == std::numeric_limits<std::uint64_t>::max() ? 1 : std::min(item.current + 1, item.total);
  return std::pair{current, item.total};
}
