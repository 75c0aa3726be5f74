#include "face_cluster/clustering/last_cluster_result.h"

#include "face_cluster/clustering/cluster_result_assembly.h"
#include "runtime/lock_or_recover.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr const char* kSlotName = "LAST_CLUSTER_RESULT";

}  // namespace

ClusterResultSlot& last_cluster_result() {
  static NoDestructor<ClusterResultSlot> slot;
  return slot.get();
}

void store_cluster_result(ClusterResultSlot& slot, bridge::ClusterResult result) {
  *lock_or_recover(slot, kSlotName) = std::move(result);
}

void store_failed_cluster_result(ClusterResultSlot& slot, std::string text) {
  store_cluster_result(slot, failed_cluster_result(std::move(text)));
}

std::expected<bridge::ClusterResult, EngineError> take_cluster_result(ClusterResultSlot& slot) {
  auto content = slot.lock();
  if (content.poisoned()) return std::unexpected(EngineError{fmt::format("互斥锁已中毒: {}", kSlotName), {}});
  if (!content->has_value()) return std::unexpected(EngineError{kNoClusterResult, {}});
  bridge::ClusterResult result = std::move(**content);
  content->reset();
  return result;
}

std::expected<bridge::ClusterResult, EngineError> get_last_cluster_result() {
  return take_cluster_result(last_cluster_result());
}

}  // namespace engine
