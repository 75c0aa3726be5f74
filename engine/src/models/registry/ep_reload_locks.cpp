/*
 * Finds or creates a mutex per model id in a process-wide map. The map's own lock covers only the
 * lookup, so a caller holding one model's mutex does not block requests for another's.
 */
#include "models/registry/ep_reload_locks.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "models/registry/registry_lock.h"
#include "runtime/no_destructor.h"
#include "runtime/string_hash.h"

namespace engine {
namespace {

using ReloadLockMap = std::unordered_map<std::string, std::shared_ptr<std::mutex>, StringHash, std::equal_to<>>;

Poisonable<ReloadLockMap>& reload_lock_map() {
  static NoDestructor<Poisonable<ReloadLockMap>> map;
  return map.get();
}

}  // namespace

std::shared_ptr<std::mutex> ep_reload_lock(std::string_view model_id) {
  auto locks = lock_registry(reload_lock_map(), "EP_RELOAD_LOCKS");
  if (const auto found = locks->find(model_id); found != locks->end()) return found->second;
  // Entries are not removed here, so later callers with the same id share this mutex.
  return locks->emplace(std::string(model_id), std::make_shared<std::mutex>()).first->second;
}

}  // namespace engine
