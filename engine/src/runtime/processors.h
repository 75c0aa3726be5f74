// How many processors the machine has and how many of them this process may run on.
#pragma once

#include <sched.h>

#include <cstdint>
#include <optional>

namespace engine {

// The online logical processors of the machine, at least 1.
uint32_t online_processor_count();

// The processors the calling thread may run on; nothing when the system won't tell.
std::optional<cpu_set_t> processor_affinity();

// The logical processors the calling thread may run on (the process's affinity, unless the thread narrowed
// its own), else the online ones; at least 1. Every pool of worker threads is sized from this or from
// physical_core_count(), never from the machine's whole processor count: a process confined by taskset, a
// cpuset or a container's limits would otherwise start more threads than it has processors.
uint32_t usable_processor_count();

}  // namespace engine
