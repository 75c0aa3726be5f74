// The context on a Vulkan device.
#include "gpu/gpu_context.h"

#include "gpu/gpu_device.h"
#include "gpu/pipeline_set.h"
#include "runtime/logging.h"

namespace engine {

// Null pipelines, as in a default-constructed context, answer false for every name.
bool GpuComputeContext::has_slot(std::string_view slot) const { return pipelines && pipelines->has_slot(slot); }

std::expected<GpuComputeContext, std::string> build_gpu_context() {
  auto device = GpuDevice::create();
  if (!device) return std::unexpected(std::move(device.error()));
  log_info(kGpuContextLogModule, "[gpu] request_device 完成，编译 compute 管线…");
  GpuComputeContext context;
  context.device = std::move(*device);
  // The move above emptied the local device, so everything from here on goes through
  // context.device. It must be set before this line, because the pipelines are built on it and the
  // limit below is read from it.
  context.pipelines = std::make_shared<const GpuPipelineSet>(build_pipeline_set(*context.device));
  context.max_storage_binding = context.device->limits().max_storage_binding;
  log_info(kGpuContextLogModule, "[gpu] 管线可用: {}, max_storage_binding={}", context.pipelines->summary(),
           context.max_storage_binding);
  return context;
}

}  // namespace engine
