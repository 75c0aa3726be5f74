// Recording one submission of GPU work: uploads, dispatches and copies with the barriers Vulkan needs
// between them, then submitting with or without waiting, and reading results back.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "gpu/compute_pipeline.h"
#include "gpu/gpu_buffer.h"

namespace engine {

struct GpuDispatchSize {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t z = 1;
  bool operator==(const GpuDispatchSize&) const = default;
};

// ceil(elements / 256), without overflow.
uint32_t workgroups_for(uint32_t elements);
// x = min(workgroups, 65535), y = ceil(workgroups / 65535); (0, 0, 1) for none.
GpuDispatchSize dispatch_size(uint32_t workgroups);

class GpuRecording {
 public:
  explicit GpuRecording(GpuDevice& device);
  GpuRecording(const GpuRecording&) = delete;
  GpuRecording& operator=(const GpuRecording&) = delete;
  ~GpuRecording();

  // Host data into a buffer: written in place when its memory is host-visible, else through an upload
  // buffer copied ahead of the work recorded next.
  void upload(const SharedGpuBuffer& target, std::span<const std::byte> bytes);
  // A new buffer of the kind, as large as the bytes and filled with them.
  SharedGpuBuffer upload_new(std::span<const std::byte> bytes, GpuBufferKind kind, const std::string& label);
  // One pass over `elements` elements with the buffers bound in binding order; nothing for none.
  void dispatch(const CompiledPipeline& pipeline, std::initializer_list<SharedGpuBuffer> bindings, uint32_t elements);
  void copy(const SharedGpuBuffer& from, const SharedGpuBuffer& to, uint64_t bytes, uint64_t to_offset = 0);
  // A staging buffer that receives `bytes` bytes of the source once the work has run.
  SharedGpuBuffer stage_for_reading(const SharedGpuBuffer& source, uint64_t bytes, const std::string& label);
  // The same into a staging buffer of at least `bytes` bytes that the caller keeps (a pooled one).
  void stage_into(const SharedGpuBuffer& source, const SharedGpuBuffer& staging, uint64_t bytes);
  // One staging buffer that receives the first `plane_bytes` bytes of each source, one behind the other.
  SharedGpuBuffer stage_planes_for_reading(std::initializer_list<SharedGpuBuffer> sources, uint64_t plane_bytes,
                                           const std::string& label);

  // Submits without waiting; the queue keeps submissions in order.
  void submit();
  // Submits, waits for the device without a timeout and reads the staging buffer as floats.
  // "GPU readback 失败", "GPU readback 映射失败: <VkResult>".
  std::expected<std::vector<float>, std::string> submit_and_read(const SharedGpuBuffer& staging);

 private:
  // Every pass and copy is preceded by a barrier over the shader and transfer writes before it.
  void barrier_before_next();

  GpuDevice& device_;
  VkCommandBuffer commands_ = VK_NULL_HANDLE;
  std::vector<GpuKeepAlive> keep_;
};

// The standard read-back of a whole buffer's first `bytes` bytes as floats.
std::expected<std::vector<float>, std::string> gpu_read_back_f32(GpuDevice& device, const SharedGpuBuffer& source,
                                                                 uint64_t bytes, const std::string& staging_label);

}  // namespace engine
