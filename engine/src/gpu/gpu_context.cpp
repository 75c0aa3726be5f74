/*
 * Keeps one GPU context for the whole process and lends it out under its lock. init_gpu_context
 * fills the slot, the queries peek at it, and lock_gpu_context returns the held guard, so the
 * context cannot be replaced while an operation uses it.
 */
#include "gpu/gpu_context.h"

#include "gpu/gpu_fault.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {

GpuContextSlot& gpu_context_lock() {
  static NoDestructor<GpuContextSlot> slot;
  return slot.get();
}

uint64_t GpuComputeContext::storage_limit() const {
  return gpu_test_seams().storage_limit.value_or(max_storage_binding);
}

bool init_gpu_context() {
  auto context = build_gpu_context();
  if (!context) {
    log_warn(kGpuContextLogModule, "[gpu] GPU 计算初始化失败: {}", context.error());
    return false;
  }
  // Locked only after the slow build, so other threads can go on using an earlier context
  // meanwhile.
  auto slot = gpu_context_lock().lock();
  *slot = std::move(*context);
  return true;
}

bool gpu_context_available() {
  const auto slot = gpu_context_lock().lock();
  return !slot.poisoned() && slot->has_value();
}

bool gpu_context_flag() {
  const auto slot = gpu_context_lock().lock();
  return !slot.poisoned() && slot->has_value() && (*slot)->has_slot("teeth_eyes");
}

bool is_gpu_compute_available() { return gpu_context_available(); }

std::expected<GpuContextGuard, std::string> lock_gpu_context(std::string_view slot) {
  auto guard = gpu_context_lock().lock();
  if (guard.poisoned()) return std::unexpected(std::string("获取 GPU 上下文锁失败"));
  if (!guard->has_value()) return std::unexpected(std::string("GPU 未初始化"));
  // An empty name skips this test and asks just for an installed context.
  if (!slot.empty() && !(*guard)->has_slot(slot)) return std::unexpected(std::string(slot) + " 不可用");
  return guard;
}

}  // namespace engine
