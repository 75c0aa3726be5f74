/*
 * Asks the system for processor counts and falls back so that neither count is zero.
 */
#include "runtime/processors.h"

#include <unistd.h>

namespace engine {

uint32_t online_processor_count() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1 : static_cast<uint32_t>(online);
}

std::optional<cpu_set_t> processor_affinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // An empty mask is treated like a failed call, which sends usable_processor_count to the online
  // count.
  if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) == 0) return std::nullopt;
  return set;
}

uint32_t usable_processor_count() {
  const std::optional<cpu_set_t> affinity = processor_affinity();
  return affinity ? static_cast<uint32_t>(CPU_COUNT(&*affinity)) : online_processor_count();
}

}  // namespace engine
