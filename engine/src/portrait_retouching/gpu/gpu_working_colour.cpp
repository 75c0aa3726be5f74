/*
 * Converts sRGB-encoded pixels to the working form in one GPU pass and reads working-form buffers
 * back into an image. The conversion only submits its work and returns the output together with
 * the buffers it used; the read-back is where the pixels reach the CPU.
 */
#include <array>

#include "gpu/gpu_device.h"
#include "gpu/gpu_fault.h"
#include "gpu/gpu_recording.h"
#include "gpu/pipeline_set.h"
#include "portrait_retouching/gpu/gpu_resident.h"

namespace engine {

std::expected<ResidentImage, std::string> gpu_srgb01_to_prophoto(const GpuComputeContext& context,
                                                                  SharedGpuBuffer input, uint32_t width,
                                                                  uint32_t height) {
  // A context may come without a pipeline set, so that is tested before the lookup; both cases end
  // in the same error.
  const CompiledPipeline* pipeline = context.pipelines ? context.pipelines->find("srgb01_to_prophoto") : nullptr;
  if (pipeline == nullptr || !context.device) return std::unexpected(std::string("srgb01_to_prophoto 不可用"));
  gpu_test_fault_point("srgb01_to_prophoto");
  GpuDevice& device = *context.device;
  const uint32_t pixels = width * height;
  SharedGpuBuffer output =
      GpuBuffer::create(device, uint64_t{pixels} * 12, GpuBufferKind::resident_pixels, "s01_pp_out");
  SharedGpuBuffer params = GpuBuffer::create(device, 16, GpuBufferKind::uniform, "s01_pp_p");
  // Four words fill the 16-byte uniform; the last two are zero padding.
  const std::array<uint32_t, 4> record{width, height, 0, 0};
  GpuRecording recording(device);
  recording.upload(params, std::as_bytes(std::span(record)));
  recording.dispatch(*pipeline, {input, output, params}, pixels);
  recording.submit();
  // The pass may still be running, so its input and uniform travel with the result until the
  // caller clears held.
  return ResidentImage{std::move(output), {std::move(input), std::move(params)}};
}

std::expected<WorkingRgb, std::string> gpu_read_resident(const GpuComputeContext& context,
                                                         const SharedGpuBuffer& source, uint64_t byte_size,
                                                         uint32_t width, uint32_t height) {
  auto values = gpu_read_back_f32(*context.device, source, byte_size, "staging_pp");
  if (!values) return std::unexpected(std::move(values.error()));
  // Expects three ProPhoto floats a pixel; an sRGB-encoded buffer needs the conversion above
  // first.
  auto image = gpu_prophoto_to_working_rgb(*values, width, height);
  if (!image) return std::unexpected("GPU WorkingRgb 转换失败: " + image.error());
  return image;
}

}  // namespace engine
