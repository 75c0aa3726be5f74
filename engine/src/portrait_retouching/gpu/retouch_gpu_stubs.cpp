// Stand-ins for the retouch GPU operations whose shaders are not built yet.
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {

std::expected<WorkingRgb, std::string> gpu_resident_export_chain(const ResidentChainInput&) {
  return std::unexpected(std::string("GPU 驻留链不可用"));
}

}  // namespace engine
