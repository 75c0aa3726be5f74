/*
 * Warps an image by up to three flows without bringing it back to the CPU between them. The image
 * is encoded and uploaded into buffer A of a ping-pong pair; each warp reads the current buffer,
 * writes the other and makes that one current, and the last step reads the current buffer back.
 * Buffers come from a pool keyed by pixel count and return to it after a successful read-back.
 * Creating, warping and finishing each take the context lock themselves, so it is not held across
 * the chain.
 */
#include <chrono>

#include "gpu/buffer_pool.h"
#include "gpu/gpu_device.h"
#include "gpu/gpu_fault.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using WarpChainClock = std::chrono::steady_clock;

int64_t chain_ms_since(WarpChainClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(WarpChainClock::now() - start).count();
}

// One pass over the whole image, timed and logged under `label`.
std::expected<void, std::string> warp_whole_image(PingPongImage& chain, const DenseFlow& flow, const char* label) {
  const auto start = WarpChainClock::now();
  auto warped = gpu_flow_warp_resident(chain, flow.values, 0, 0, chain.width, chain.height);
  if (!warped) return std::unexpected(std::move(warped.error()));
  // The warp is submitted without waiting, so the logged time is that of preparing and submitting
  // it.
  log_info(kRetouchLogModule, "[Warp] GPU链 {} flow_warp: {} ms", label, chain_ms_since(start));
  return {};
}

// A and B from the pool's buffers (the last two), the rest spare; the staging buffer is not needed.
void take_ping_pong_buffers(const GpuComputeContext& context, PingPongImage& image) {
  // The key is the pixel count, not the shape: 4000 x 3000 and 3000 x 4000 both ask for 12,000,000
  // pixels and can share buffers of 144,000,000 bytes.
  PooledBuffers pooled = buffer_pool_take(image.pixel_count);
  std::vector<SharedGpuBuffer>& list = pooled.buffers;
  // Buffers of a context installed before this one cannot be bound here.
  std::erase_if(list, [&](const SharedGpuBuffer& buffer) { return !buffer->made_on(*context.device); });
  // Buffers are taken from the back: of p0, p1, p2, A gets p2, B gets p1 and p0 stays spare. With
  // one left, A takes it and B is created below.
  if (!list.empty()) {
    image.buffer_a = std::move(list.back());
    list.pop_back();
  }
  if (!list.empty()) {
    image.buffer_b = std::move(list.back());
    list.pop_back();
  }
  // The spares are not used by the warps; they stay with the image so that finishing can hand them
  // back to the pool.
  image.spare_buffers = std::move(list);
  const uint64_t bytes = uint64_t{image.pixel_count} * 12;
  if (!image.buffer_a) image.buffer_a = GpuBuffer::create(*context.device, bytes, GpuBufferKind::resident_pixels);
  if (!image.buffer_b) image.buffer_b = GpuBuffer::create(*context.device, bytes, GpuBufferKind::resident_pixels);
}

// The sRGB route: the current buffer copied out and decoded on the CPU.
std::expected<WorkingRgb, std::string> read_ping_pong_srgb(const GpuComputeContext& context,
                                                           const PingPongImage& image) {
  auto values = gpu_read_back_f32(*context.device, image.current(), uint64_t{image.pixel_count} * 12, "pp_staging");
  if (!values) return std::unexpected(std::move(values.error()));
  auto out = gpu_srgb01_to_working_rgb(*values, image.width, image.height);
  if (!out) return std::unexpected("GPU WorkingRgb 转换失败: " + out.error());
  return out;
}

}  // namespace

std::expected<PingPongImage, std::string> create_ping_pong_image(const WorkingRgb& image) {
  return gpu_fault_guard([&]() -> std::expected<PingPongImage, std::string> {
    auto guard = lock_gpu_context("flow_warp");
    if (!guard) return std::unexpected(std::move(guard.error()));
    const GpuComputeContext& context = ***guard;
    PingPongImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixel_count = image.width * image.height;
    // This check and the two below run before the pool is touched, so a rejected image takes no
    // buffers out of it.
    if (uint64_t{out.pixel_count} * 12 > context.storage_limit())
      return std::unexpected(std::string("像素缓冲超过 GPU 存储限制"));
    if (out.pixel_count == 0) return std::unexpected(std::string("flow_warp 图像为空"));
    if (image.data.size() != uint64_t{out.pixel_count} * 3)
      return std::unexpected(std::string("flow_warp 图像数据长度不符"));
    gpu_test_fault_point("ping_pong_image");
    take_ping_pong_buffers(context, out);
    const std::vector<float> srgb01 = working_rgb_to_gpu_srgb01(image.data);
    GpuRecording recording(*context.device);
    // Only A is filled. B holds whatever its last use left in it until the first warp writes it,
    // so current_is_a has to start as true.
    recording.upload(out.buffer_a, std::as_bytes(std::span(srgb01)));
    recording.submit();
    out.current_is_a = true;
    return out;
  });
}

std::expected<WorkingRgb, std::string> finish_ping_pong_image(PingPongImage image) {
  return gpu_fault_guard([&]() -> std::expected<WorkingRgb, std::string> {
    auto guard = lock_gpu_context("flow_warp");
    if (!guard) return std::unexpected(std::move(guard.error()));
    const GpuComputeContext& context = ***guard;
    gpu_test_fault_point("ping_pong_read_back");
    // The current buffer is left out of this list for now, as it is still to be read.
    std::vector<SharedGpuBuffer> to_pool = std::move(image.spare_buffers);
    to_pool.push_back(image.other());
    std::expected<WorkingRgb, std::string> out;
    if (context.has_slot("srgb01_pp")) {
      // The handle is shared with the conversion, whose held list keeps the current buffer alive.
      // On this route that buffer does not go to the pool: A, B and one spare give back two
      // buffers, against three on the sRGB route.
      auto resident = gpu_srgb01_to_prophoto(context, image.current(), image.width, image.height);
      if (!resident) return std::unexpected(std::move(resident.error()));
      out = gpu_read_resident(context, resident->current, uint64_t{image.pixel_count} * 12, image.width, image.height);
    } else {
      out = read_ping_pong_srgb(context, image);
      to_pool.push_back(image.current());
    }
    // Returned only after the read-back has succeeded; on a failure the list is dropped and its
    // handles released instead.
    if (out) buffer_pool_return(image.pixel_count, std::move(to_pool));
    return out;
  });
}

// The order is fixed: merged field, body, neck, each acting on the pixels the previous one moved.
// A null flow is skipped, and with all three null the image still goes up and comes back.
std::expected<WorkingRgb, std::string> gpu_warp_chain(const WorkingRgb& image, const MergedField* merged,
                                                      const DenseFlow* body, const DenseFlow* neck) {
  auto chain = create_ping_pong_image(image);
  if (!chain) return std::unexpected(std::move(chain.error()));
  if (merged) {
    const auto start = WarpChainClock::now();
    // The merged field covers only its own rectangle, so its origin and size go along; the body
    // and neck flows are passed with the full image size.
    auto warped = gpu_flow_warp_resident(*chain, merged->flow, merged->x0, merged->y0, merged->width, merged->height);
    // An early return drops the chain, which releases its buffers rather than returning them to
    // the pool.
    if (!warped) return std::unexpected(std::move(warped.error()));
    log_info(kRetouchLogModule, "[Warp] GPU链 脸发 flow_warp: {} ms, ROI {}x{}", chain_ms_since(start), merged->width,
             merged->height);
  }
  if (body) {
    auto warped = warp_whole_image(*chain, *body, "身体");
    if (!warped) return std::unexpected(std::move(warped.error()));
  }
  if (neck) {
    auto warped = warp_whole_image(*chain, *neck, "脖子");
    if (!warped) return std::unexpected(std::move(warped.error()));
  }
  return finish_ping_pong_image(std::move(*chain));
}

}  // namespace engine
