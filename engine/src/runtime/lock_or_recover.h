// Taking a registry lock that an earlier holder left poisoned: log it and go on with the data as they
// are. The mark stays, so every later lock of that value logs again.
#pragma once

#include <string_view>

#include "runtime/logging.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr std::string_view kTaskRegistryLogModule = "vexilo_ai_native::face_cluster::task_registry";

template <class T>
typename Poisonable<T>::Guard lock_or_recover(Poisonable<T>& value, std::string_view collection_name) {
  auto guard = value.lock();
  if (guard.poisoned()) log_error(kTaskRegistryLogModule, "互斥锁已中毒，继续恢复: {}", collection_name);
  return guard;
}

}  // namespace engine
