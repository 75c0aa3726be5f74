// The context of a build without the GPU backend: there is never an adapter, and no operation runs.
#include "gpu/gpu_context.h"

#include "gpu/gpu_log.h"
#include "gpu/mask_expansion_gpu.h"
#include "runtime/logging.h"

namespace engine {

bool GpuComputeContext::has_slot(std::string_view) const { return false; }

std::expected<GpuComputeContext, std::string> build_gpu_context() {
  return std::unexpected(std::string("未找到可用的 GPU 适配器"));
}

std::expected<std::vector<float>, std::string> gpu_expand_mask(std::span<const float>,
                                                               std::span<const AlignedMaskAffine>,
                                                               const MaskPlaneWindow&) {
  return std::unexpected(std::string("expand_mask 不可用"));
}

void buffer_pool_clear() { log_info(kGpuContextLogModule, "[gpu] buffer pool 已清空"); }

}  // namespace engine
