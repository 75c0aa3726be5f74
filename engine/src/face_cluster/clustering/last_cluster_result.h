// LAST_CLUSTER_RESULT: the full result of the last face clustering run, kept until the app takes it.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

using ClusterResultSlot = Poisonable<std::optional<bridge::ClusterResult>>;

inline constexpr const char* kNoClusterResult = "没有可用的聚类结果";

// The process-wide slot.
ClusterResultSlot& last_cluster_result();

// Replaces the content. A lock a failed holder left poisoned is logged and taken over; the store goes on.
void store_cluster_result(ClusterResultSlot& slot, bridge::ClusterResult result);
// Stores failed_cluster_result(text).
void store_failed_cluster_result(ClusterResultSlot& slot, std::string text);

// Moves the content out. Errors: "互斥锁已中毒: LAST_CLUSTER_RESULT" (the slot stays as it is) and
// "没有可用的聚类结果".
std::expected<bridge::ClusterResult, EngineError> take_cluster_result(ClusterResultSlot& slot);

// Bridge function getLastClusterResult: take_cluster_result of the process-wide slot.
std::expected<bridge::ClusterResult, EngineError> get_last_cluster_result();

}  // namespace engine
