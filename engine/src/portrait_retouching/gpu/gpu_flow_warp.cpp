/*
 * Warps an image by a flow that covers one rectangle of it, with a single compute pass over the
 * whole image. One entry takes an image from CPU memory, converts and uploads it, and reads the
 * result back; the other works on a ping-pong pair already on the GPU and leaves the result there.
 * Both lock the GPU context inside the fault guard and check the buffer sizes, the rectangle and
 * the flow length before dispatching.
 */
#include <array>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_fault.h"
#include "gpu/gpu_recording.h"
#include "gpu/pipeline_set.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {
namespace {

// The rectangle that the flow describes, in image pixels. It sizes the flow, not the dispatch,
// which covers every image pixel.
struct FlowWarpRoi {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// What the shader cannot read safely: no pixels, a rectangle past the image, a flow of another length.
std::optional<std::string> flow_warp_argument_error(uint32_t width, uint32_t height, std::span<const float> flow,
                                                    const FlowWarpRoi& roi) {
  if (width == 0 || height == 0) return "flow_warp 图像为空";
  // Negative corners are refused first, as their conversion to unsigned would wrap. The sums are
  // 64-bit: in an image 100 wide, x = 80 with width 20 just fits, while x = 90 with width 20
  // reaches 110 and is refused.
  if (roi.x < 0 || roi.y < 0 || uint64_t(roi.x) + roi.width > width || uint64_t(roi.y) + roi.height > height)
    return fmt::format("flow_warp ROI 超出图像 ({}x{}@({},{}), 图像 {}x{})", roi.width, roi.height, roi.x, roi.y,
                       width, height);
  // Two floats per pixel of the rectangle, so 10 × 5 needs exactly 100.
  if (flow.size() != uint64_t{roi.width} * roi.height * 2)
    return fmt::format("flow_warp flow 长度不符 (flow={}, ROI {}x{})", flow.size(), roi.width, roi.height);
  return std::nullopt;
}

// The casts depend on the corner having passed flow_warp_argument_error. Eight words make the 32
// bytes that both callers allocate.
std::array<uint32_t, 8> flow_warp_params(uint32_t width, uint32_t height, const FlowWarpRoi& roi) {
  return {width, height, static_cast<uint32_t>(roi.x), static_cast<uint32_t>(roi.y), roi.width, roi.height, 0, 0};
}

// Dereferences the lookup directly, so the pipeline must exist; both entries first lock the
// context under the same name.
const CompiledPipeline& flow_warp_pipeline(const GpuComputeContext& context) {
  return *context.pipelines->find("flow_warp");
}

std::expected<WorkingRgb, std::string> run_flow_warp(const GpuComputeContext& context, const WorkingRgb& image,
                                                     std::span<const float> flow, const FlowWarpRoi& roi) {
  const uint32_t pixels = image.width * image.height;
  // Three floats of 4 bytes per pixel, for input and output alike.
  const uint64_t pixel_bytes = uint64_t{pixels} * 12;
  const uint64_t flow_bytes = uint64_t{flow.size()} * 4;
  const uint64_t limit = context.storage_limit();
  if (pixel_bytes > limit || flow_bytes > limit)
    return std::unexpected(fmt::format("像素与 flow 超过 GPU 限制 (pixels={}B, flow={}B, limit={}B)", pixel_bytes,
                                       flow_bytes, limit));
  if (auto error = flow_warp_argument_error(image.width, image.height, flow, roi)) return std::unexpected(*error);
  // The upload and the shader assume three values per pixel, so the image's own array is checked
  // against its stated size too.
  if (image.data.size() != uint64_t{pixels} * 3) return std::unexpected(std::string("flow_warp 图像数据长度不符"));
  gpu_test_fault_point("flow_warp");
  GpuDevice& device = *context.device;
  // The shader works on this converted copy; the values read back go through the opposite
  // conversion below, so the caller gets the working format again.
  const std::vector<float> srgb01 = working_rgb_to_gpu_srgb01(image.data);
  const auto params = flow_warp_params(image.width, image.height, roi);
  GpuRecording recording(device);
  SharedGpuBuffer input = GpuBuffer::create(device, pixel_bytes, GpuBufferKind::input_storage, "fw_in");
  SharedGpuBuffer flow_buffer = GpuBuffer::create(device, flow_bytes, GpuBufferKind::input_storage, "fw_flow");
  SharedGpuBuffer output = GpuBuffer::create(device, pixel_bytes, GpuBufferKind::output_storage, "fw_out");
  SharedGpuBuffer params_buffer = GpuBuffer::create(device, 32, GpuBufferKind::uniform, "fw_params");
  recording.upload(input, std::as_bytes(std::span(srgb01)));
  recording.upload(flow_buffer, std::as_bytes(flow));
  recording.upload(params_buffer, std::as_bytes(std::span(params)));
  recording.dispatch(flow_warp_pipeline(context), {input, flow_buffer, output, params_buffer}, pixels);
  const SharedGpuBuffer staging = recording.stage_for_reading(output, pixel_bytes, "staging_linear");
  auto values = recording.submit_and_read(staging);
  if (!values) return std::unexpected(std::move(values.error()));
  auto warped = gpu_srgb01_to_working_rgb(*values, image.width, image.height);
  if (!warped) return std::unexpected("GPU WorkingRgb 转换失败: " + warped.error());
  return warped;
}

// Does no checks of its own; gpu_flow_warp_resident makes them first. Only the flow and the
// parameters are uploaded, since the pixels are already in the pair.
void warp_resident(const GpuComputeContext& context, const PingPongImage& image, std::span<const float> flow,
                   const FlowWarpRoi& roi) {
  gpu_test_fault_point("flow_warp");
  GpuDevice& device = *context.device;
  const auto params = flow_warp_params(image.width, image.height, roi);
  GpuRecording recording(device);
  SharedGpuBuffer flow_buffer =
      GpuBuffer::create(device, uint64_t{flow.size()} * 4, GpuBufferKind::input_storage, "fw_flow_pp");
  SharedGpuBuffer params_buffer = GpuBuffer::create(device, 32, GpuBufferKind::uniform, "fw_params_pp");
  recording.upload(flow_buffer, std::as_bytes(flow));
  recording.upload(params_buffer, std::as_bytes(std::span(params)));
  // Reads the current image and writes the other one, so the source stays intact until the caller
  // flips the pair.
  recording.dispatch(flow_warp_pipeline(context), {image.current(), flow_buffer, image.other(), params_buffer},
                     image.pixel_count);
  // Submits without a staging copy, because the result is meant to stay on the GPU.
  recording.submit();
}

}  // namespace

// The lock is taken inside the guarded lambda, so it is released when the lambda ends, whether
// with an image or an error.
std::expected<WorkingRgb, std::string> gpu_flow_warp(const WorkingRgb& image, std::span<const float> flow, int32_t x0,
                                                     int32_t y0, uint32_t width, uint32_t height) {
  return gpu_fault_guard([&]() -> std::expected<WorkingRgb, std::string> {
    auto guard = lock_gpu_context("flow_warp");
    if (!guard) return std::unexpected(std::move(guard.error()));
    return run_flow_warp(***guard, image, flow, {x0, y0, width, height});
  });
}

// The pair is flipped only when the warp succeeded. After an error current() still names the image
// from before the call, so the caller can go on from it.
std::expected<void, std::string> gpu_flow_warp_resident(PingPongImage& image, std::span<const float> flow,
                                                        int32_t roi_x, int32_t roi_y, uint32_t roi_w,
                                                        uint32_t roi_h) {
  auto warped = gpu_fault_guard([&]() -> std::expected<void, std::string> {
    auto guard = lock_gpu_context("flow_warp");
    if (!guard) return std::unexpected(std::move(guard.error()));
    const GpuComputeContext& context = ***guard;
    const uint64_t limit = context.storage_limit();
    // The pair's images count 12 bytes per pixel, the flow 4 per value; each is a binding of its
    // own and is compared with the limit separately.
    if (uint64_t{flow.size()} * 4 > limit || uint64_t{image.pixel_count} * 12 > limit)
      return std::unexpected(std::string("flow_warp 缓冲超过 GPU 限制"));
    const FlowWarpRoi roi{roi_x, roi_y, roi_w, roi_h};
    if (auto error = flow_warp_argument_error(image.width, image.height, flow, roi)) return std::unexpected(*error);
    warp_resident(context, image, flow, roi);
    return {};
  });
  // After the lock is released: one thread owns the image.
  if (warped) image.current_is_a = !image.current_is_a;
  return warped;
}

}  // namespace engine
