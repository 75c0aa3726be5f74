// The number of physical cores, from which session builds size their intra-op thread pools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "models/onnx_ep_policy.h"
#include "runtime/processors.h"

namespace engine {

// Tells whether the process may run on processor N (the N of a cpu<N> folder).
using ProcessorFilter = std::function<bool(long processor)>;

// Distinct (physical_package_id, core_id) pairs of the cpu<N>/topology folders under `cpu_root`
// (normally /sys/devices/system/cpu), of the processors `usable` lets through (all when it is empty);
// nothing when no such processor's topology can be read.
std::optional<uint32_t> count_physical_cores(const std::filesystem::path& cpu_root, const ProcessorFilter& usable = {});

// The physical cores this process may run on (its processor affinity: a machine shared through taskset,
// cpusets or a container's limits), else the processors it may use, at least 1. Read once per process.
uint32_t physical_core_count();

// Intra-op threads of a session on `provider` for `physical_cores` cores: half the cores on the CPU, at
// most 2 on a GPU provider; always 1 to 16.
uint32_t intra_op_thread_count(ExecutionProvider provider, uint32_t physical_cores);

}  // namespace engine
