// The process-wide GPU compute context of the retouch engine, behind the one global context lock.
//
// Without a Vulkan loader, a usable device (software devices only with VEXILO_GPU_ALLOW_SOFTWARE=1) or a
// build with VEXILO_GPU, initialisation finds no adapter, the slot stays empty and every retouch
// operation takes its CPU path.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gpu/gpu_log.h"
#include "runtime/poisonable.h"

namespace engine {

class GpuDevice;
class GpuPipelineSet;

// The device, the pipelines built on it and the size limit every operation checks. A context without a
// device and pipelines (as tests install) answers every operation with its " 不可用" text.
struct GpuComputeContext {
  std::shared_ptr<GpuDevice> device;
  std::shared_ptr<const GpuPipelineSet> pipelines;
  uint64_t max_storage_binding = 0;

  // Whether the slot (a single pipeline or a whole group) was built.
  bool has_slot(std::string_view slot) const;
  // The storage-binding limit in force (lowered by a test seam in test builds).
  uint64_t storage_limit() const;
};

using GpuContextSlot = Poisonable<std::optional<GpuComputeContext>>;
using GpuContextGuard = GpuContextSlot::Guard;

// The global context lock and the slot it guards.
GpuContextSlot& gpu_context_lock();

// Creates a context: device, pipeline set and the summary line; "未找到可用的 GPU 适配器" without a device.
std::expected<GpuComputeContext, std::string> build_gpu_context();

// Builds the context and installs it, replacing one installed before; on failure logs a "[gpu]" warning,
// leaves the slot as it was and answers false.
bool init_gpu_context();

// Whether a context is installed and the lock is not broken.
bool gpu_context_available();

// Like gpu_context_available, and the teeth and eye group was built.
bool gpu_context_flag();

// Bridge function isGpuComputeAvailable.
bool is_gpu_compute_available();

// The opening step of every GPU operation: the held lock, or "获取 GPU 上下文锁失败", "GPU 未初始化",
// "<slot> 不可用" when the slot is given and absent.
std::expected<GpuContextGuard, std::string> lock_gpu_context(std::string_view slot);

// Releases every pooled buffer of every size; the export calls it after each run.
void buffer_pool_clear();

}  // namespace engine
