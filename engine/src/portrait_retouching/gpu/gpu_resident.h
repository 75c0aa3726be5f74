// Images kept on the GPU between passes: the working-colour conversion with its resident result, and the
// ping-pong pair of the warp chain. Only the Vulkan backend builds these.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/gpu_buffer.h"
#include "gpu/gpu_context.h"
#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine {

// An image in the working form (linear ProPhoto, the layout of WorkingRgb data) on the GPU, with the
// buffers the chain keeps until it moves on. Width and height travel beside it.
struct ResidentImage {
  SharedGpuBuffer current;
  std::vector<SharedGpuBuffer> held;
};

// A GPU buffer of sRGB-encoded pixels in 0..1, three floats a pixel.
struct GpuRgbBuffer {
  SharedGpuBuffer buffer;
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t byte_size = 0;
};

// The skin colour pass submitted without waiting; the body mask is read only with a unify record. Called
// with the context lock held. "stage_b 不可用", "缓冲 <n> 字节超过 GPU 上限 <limit> 字节".
std::expected<GpuRgbBuffer, std::string> gpu_stage_b(const GpuComputeContext& context, const WorkingRgb& image,
                                                     const FloatGrid& skin_mask, const FloatGrid& body_mask,
                                                     const StageBValues& values,
                                                     const std::optional<SkinUnifyParams>& unify);

// sRGB01 buffer (owned from here on) to the working form, submitted without waiting. Called with the
// context lock held. "srgb01_to_prophoto 不可用" without the pipeline.
std::expected<ResidentImage, std::string> gpu_srgb01_to_prophoto(const GpuComputeContext& context,
                                                                  SharedGpuBuffer input, uint32_t width,
                                                                  uint32_t height);

// The teeth whitening of the export chain: its image-sized mask, the inclusive rectangle and the degree.
struct TeethPassInput {
  std::span<const float> mask;
  ResidentBox roi;
  float degree = 0.0f;
};

// One eye of the export chain: its image-sized masks, the inclusive rectangle and the three strengths.
struct EyePassInput {
  std::span<const float> white_mask;
  std::span<const float> iris_mask;
  std::span<const float> sharpen_mask;
  ResidentBox roi;
  float white_degree = 0.0f;
  float iris_degree = 0.0f;
  float sharpen_amount = 0.0f;
};

// The teeth and eye passes on the resident image in one submission, their buffers kept in its held list.
// A teeth input or an eye whose masks are not one value a pixel is skipped. Called with the context lock
// held. "teeth_eyes 不可用".
std::expected<void, std::string> gpu_teeth_eyes_passes(const GpuComputeContext& context, ResidentImage& image,
                                                       uint32_t width, uint32_t height,
                                                       const std::optional<TeethPassInput>& teeth,
                                                       std::span<const EyePassInput> eyes);

// A working-form buffer read back into a new image. Called with the context lock held.
std::expected<WorkingRgb, std::string> gpu_read_resident(const GpuComputeContext& context,
                                                         const SharedGpuBuffer& source, uint64_t byte_size,
                                                         uint32_t width, uint32_t height);

// Two sRGB01 pixel buffers of one image; warps read the current one and write the other. One thread owns
// it; dropping it releases its buffers.
struct PingPongImage {
  std::vector<SharedGpuBuffer> spare_buffers;
  SharedGpuBuffer buffer_a;
  SharedGpuBuffer buffer_b;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pixel_count = 0;
  bool current_is_a = true;

  const SharedGpuBuffer& current() const { return current_is_a ? buffer_a : buffer_b; }
  const SharedGpuBuffer& other() const { return current_is_a ? buffer_b : buffer_a; }
};

// The image uploaded into A, its buffers taken from the pool where it has them. Takes the context lock.
std::expected<PingPongImage, std::string> create_ping_pong_image(const WorkingRgb& image);

// The current image warped into the other buffer, which becomes current; submitted without waiting.
// Takes the context lock; a failure leaves the current buffer where it was.
std::expected<void, std::string> gpu_flow_warp_resident(PingPongImage& image, std::span<const float> flow,
                                                        int32_t roi_x, int32_t roi_y, uint32_t roi_w,
                                                        uint32_t roi_h);

// The current image read back (through the working-colour conversion when its pipeline is there), and
// the buffers returned to the pool. Takes the context lock.
std::expected<WorkingRgb, std::string> finish_ping_pong_image(PingPongImage image);

}  // namespace engine
