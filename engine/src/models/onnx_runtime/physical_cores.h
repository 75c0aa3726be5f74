// The number of physical cores, from which session builds size their intra-op thread pools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "models/onnx_ep_policy.h"

namespace engine {

// Distinct (physical_package_id, core_id) pairs of the cpu<N>/topology folders under `cpu_root`
// (normally /sys/devices/system/cpu); nothing when no processor's topology can be read.
std::optional<uint32_t> count_physical_cores(const std::filesystem::path& cpu_root);

// The physical cores of this machine, else the online processors, at least 1. Read once per process.
uint32_t physical_core_count();

// Intra-op threads of a session on `provider` for `physical_cores` cores: half the cores on the CPU, at
// most 2 on a GPU provider; always 1 to 16.
uint32_t intra_op_thread_count(ExecutionProvider provider, uint32_t physical_cores);

}  // namespace engine
