// The body slimming flow on the GPU in two submissions of their own: the gather of the centres' pushes
// and the 3 × 3 smoothing, each read back.
#include <array>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "portrait_retouching/gpu/gpu_extra_flow_pass.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {
namespace {

// Passes a failed readback on as it is; otherwise the values are moved, not copied, into the flow
// with the size of the request.
std::expected<DenseFlow, std::string> flow_of(std::expected<std::vector<float>, std::string> values, uint32_t width,
                                              uint32_t height) {
  if (!values) return std::unexpected(std::move(values.error()));
  return DenseFlow{std::move(*values), width, height};
}

// Expects arguments already checked by gpu_extra_flow_gather. It records the shared gather pass,
// then copies the output to a staging buffer in the same recording, so one submission computes and
// reads back.
std::expected<DenseFlow, std::string> run_extra_flow_gather(const GpuComputeContext& context,
                                                            std::span<const Center> centres, uint32_t width,
                                                            uint32_t height, const FloatGrid* protect) {
  auto pipeline = require_pipeline(context, "extra_flow_gather");
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  const uint64_t pixels = uint64_t{width} * height;
  const uint64_t limit = context.storage_limit();
  // A flow pair is two floats, 8 bytes, and a mask value 4. An image of 4000 × 3000 therefore
  // needs 96,000,000 bytes of flow and 48,000,000 of mask. Both products are 64-bit, so they do
  // not wrap before the comparison.
  if (pixels * 8 > limit || pixels * 4 > limit)
    return std::unexpected(
        fmt::format("flow/mask 超过 GPU 限制 (flow={}B, mask={}B, limit={}B)", pixels * 8, pixels * 4, limit));
  gpu_test_fault_point("extra_flow_gather");
  GpuDevice& device = *context.device;
  GpuRecording recording(device);
  auto out = GpuBuffer::create(device, pixels * 8, GpuBufferKind::output_storage, "ef_out");
  record_extra_flow_gather(recording, **pipeline, centres, protect, width, height, out,
                           {"ef_centers", "ef_mask", "ef_mask_dummy", "ef_params"});
  const SharedGpuBuffer staging = recording.stage_for_reading(out, pixels * 8, "ef_staging");
  return flow_of(recording.submit_and_read(staging), width, height);
}

// Input and output are separate buffers of equal size, so the smoothing reads neighbours that it
// has not already changed.
std::expected<DenseFlow, std::string> run_flow_smooth(const GpuComputeContext& context, const DenseFlow& flow) {
  auto pipeline = require_pipeline(context, "flow_smooth");
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  // The values already count both components of each pair, so 4 bytes per value covers the whole
  // flow.
  const uint64_t bytes = uint64_t{flow.values.size()} * 4;
  if (bytes > context.storage_limit()) return std::unexpected(std::string("flow_smooth：光流超出 GPU 单缓冲限制"));
  gpu_test_fault_point("flow_smooth");
  GpuDevice& device = *context.device;
  GpuRecording recording(device);
  auto in = recording.upload_new(std::as_bytes(std::span(flow.values)), GpuBufferKind::input_storage, "fs_in");
  auto out = GpuBuffer::create(device, bytes, GpuBufferKind::output_storage, "fs_out");
  const std::array<uint32_t, 2> params{flow.width, flow.height};
  auto params_buffer = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, "fs_params");
  // Counts pixels, not floats: one element stands for one flow pair.
  recording.dispatch(**pipeline, {in, out, params_buffer}, flow.width * flow.height);
  const SharedGpuBuffer staging = recording.stage_for_reading(out, bytes, "fs_staging");
  return flow_of(recording.submit_and_read(staging), flow.width, flow.height);
}

}  // namespace

// Rejects empty sizes, an empty set of centres and a mask of the wrong shape before the GPU
// context is requested, so the gather can rely on them.
std::expected<DenseFlow, std::string> gpu_extra_flow_gather(std::span<const Center> centres, uint32_t width,
                                                            uint32_t height, const FloatGrid* protect) {
  if (width == 0 || height == 0 || centres.empty()) return std::unexpected(std::string("extra_flow 没有像素或中心"));
  if (!protect_fits_flow(protect, width, height)) return std::unexpected(std::string("extra_flow 保护遮罩尺寸不符"));
  return with_gpu_context([&](const GpuComputeContext& context) {
    return run_extra_flow_gather(context, centres, width, height, protect);
  });
}

// The flow must hold exactly two values per pixel, so a 4 × 3 flow needs 24. The shader is given
// only width and height and would otherwise index by a size the buffer lacks.
std::expected<DenseFlow, std::string> gpu_flow_smooth(const DenseFlow& flow) {
  if (flow.width == 0 || flow.height == 0 || flow.values.size() != std::size_t{flow.width} * flow.height * 2)
    return std::unexpected(std::string("flow_smooth 光流尺寸不符"));
  return with_gpu_context([&](const GpuComputeContext& context) { return run_flow_smooth(context, flow); });
}

}  // namespace engine
