// The process-wide GPU compute context of the retouch engine, behind the one global context lock.
//
// No GPU backend is built yet: initialisation finds no adapter, the slot stays empty and every retouch
// operation takes its CPU path.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/poisonable.h"

namespace engine {

// The compute backend the context is built on, as start-up names it.
inline constexpr std::string_view kGpuBackendName = "Vulkan";

// Device, queue, buffer limits and compute pipelines arrive with the GPU backend.
struct GpuComputeContext {};

using GpuContextSlot = Poisonable<std::optional<GpuComputeContext>>;

// The global context lock and the slot it guards.
GpuContextSlot& gpu_context_lock();

// Builds the context and installs it, replacing one installed before; on failure logs a "[gpu]" warning,
// leaves the slot as it was and answers false.
bool init_gpu_context();

// Whether a context is installed and the lock is not poisoned.
bool gpu_context_available();

// Bridge function isGpuComputeAvailable.
bool is_gpu_compute_available();

}  // namespace engine
