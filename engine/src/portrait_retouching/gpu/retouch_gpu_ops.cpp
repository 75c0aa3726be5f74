#include "portrait_retouching/gpu/retouch_gpu_ops.h"

namespace engine {

std::expected<std::vector<float>, std::string> gpu_expand_combine(std::span<const float> /*mask_data*/,
                                                                  std::span<const ExpandCombineAffine> /*affines*/,
                                                                  const ExpandCombineRegion& /*region*/) {
  // No compute pipeline is built yet.
  return std::unexpected(std::string("expand_combine 不可用"));
}

}  // namespace engine
