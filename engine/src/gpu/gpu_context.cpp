#include "gpu/gpu_context.h"

#include <expected>
#include <string>

#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::string_view kGpuContextLogModule = "vexilo_ai_native::portrait_retouching::gpu::context";

std::expected<GpuComputeContext, std::string> build_gpu_context() {
  // Without a GPU backend there is no adapter to build on.
  return std::unexpected(std::string("未找到可用的 GPU 适配器"));
}

}  // namespace

GpuContextSlot& gpu_context_lock() {
  static NoDestructor<GpuContextSlot> slot;
  return slot.get();
}

bool init_gpu_context() {
  auto context = build_gpu_context();
  if (!context) {
    log_warn(kGpuContextLogModule, "[gpu] GPU 计算初始化失败: {}", context.error());
    return false;
  }
  auto slot = gpu_context_lock().lock();
  *slot = std::move(*context);
  return true;
}

bool gpu_context_available() {
  const auto slot = gpu_context_lock().lock();
  return !slot.poisoned() && slot->has_value();
}

bool is_gpu_compute_available() { return gpu_context_available(); }

}  // namespace engine
