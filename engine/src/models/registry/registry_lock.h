// Taking the lock of a process-wide registry map: a lock poisoned by a holder that failed is taken over
// with a warning, and the map is used with its current contents.
#pragma once

#include <string_view>

#include "runtime/poisonable.h"

namespace engine {

// Logs "[onnx] {name} 锁已中毒，恢复后继续".
void warn_poisoned_registry(std::string_view registry_name);

template <class T>
typename Poisonable<T>::Guard lock_registry(Poisonable<T>& registry, std::string_view registry_name) {
  auto guard = registry.lock();
  if (guard.poisoned()) warn_poisoned_registry(registry_name);
  return guard;
}

}  // namespace engine
