// The largest mask value over many faces' masks inside one rectangle, on the GPU.
#include <array>

#include <fmt/format.h>

#include "gpu/gpu_operation.h"
#include "gpu/mask_expansion_gpu.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {

std::expected<std::vector<float>, std::string> gpu_expand_combine(std::span<const float> mask_data,
                                                                  std::span<const ExpandCombineAffine> affines,
                                                                  const ExpandCombineRegion& region) {
  const uint64_t out_values = uint64_t{region.width} * region.height;
  // What the CPU path gives without anything for the shader to do.
  if (out_values == 0) return std::vector<float>{};
  if (affines.empty()) return std::vector<float>(out_values, 0.0f);
  if (!mask_records_inside(mask_data, affines)) return std::unexpected(std::string("expand_combine 遮罩数据不足"));
  const std::array<uint32_t, 8> params{region.image_width, region.image_height, static_cast<uint32_t>(affines.size()),
                                       region.x,           region.y,            region.width,
                                       region.height,      0};
  return with_gpu_context([&](const GpuComputeContext& context) -> std::expected<std::vector<float>, std::string> {
    if (!context.has_slot("expand_combine")) return std::unexpected(std::string("expand_combine 不可用"));
    // Many faces can make any of the three buffers larger than one binding may be.
    const uint64_t limit = context.storage_limit();
    const uint64_t mask_bytes = uint64_t{mask_data.size()} * 4;
    const uint64_t record_bytes = uint64_t{affines.size()} * sizeof(ExpandCombineAffine);
    const uint64_t out_bytes = out_values * 4;
    if (mask_bytes > limit || record_bytes > limit || out_bytes > limit)
      return std::unexpected(fmt::format("expand_combine 缓冲超过 GPU 限制 (mask={}B, out={}B, limit={}B)", mask_bytes,
                                         out_bytes, limit));
    return run_mask_expansion_pass(context, mask_data, affines,
                                   {"expand_combine", "ec", params, static_cast<uint32_t>(out_values), out_values});
  });
}

}  // namespace engine
