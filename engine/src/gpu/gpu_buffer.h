// GPU buffers of the kinds every operation uses, each with its own memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "gpu/gpu_device.h"

namespace engine {

enum class GpuBufferKind : uint8_t {
  input_storage,    // storage; host data written right after creation
  output_storage,   // storage; written by a shader and copied out
  resident_pixels,  // storage; stays on the GPU across the passes of one chain
  uniform,          // a pass's parameter record
  staging,          // copied into, then mapped for reading
  upload,           // host data copied into a buffer whose memory the host cannot map
};

class GpuBuffer {
 public:
  // Throws GpuFault when the device refuses the buffer or has no memory type for it.
  static std::shared_ptr<GpuBuffer> create(const GpuDevice& device, uint64_t bytes, GpuBufferKind kind,
                                           const std::string& label = {});

  GpuBuffer(const GpuBuffer&) = delete;
  GpuBuffer& operator=(const GpuBuffer&) = delete;
  ~GpuBuffer();

  VkBuffer handle() const { return buffer_; }
  uint64_t size() const { return size_; }
  bool host_visible() const { return host_visible_; }
  VkDeviceMemory memory() const { return memory_; }
  // The label given at creation (empty when none), as the validation messages name the buffer.
  const std::string& label() const { return label_; }
  // Whether the buffer was made on this device.
  bool made_on(const GpuDevice& device) const { return device_ == device.handle(); }

  // Host-visible memory only: copies the bytes in at offset 0.
  void write(std::span<const std::byte> bytes) const;

 private:
  explicit GpuBuffer(SharedVulkanDevice device) : device_(std::move(device)) {}
  SharedVulkanDevice device_;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  uint64_t size_ = 0;
  bool host_visible_ = false;
  std::string label_;
};

using SharedGpuBuffer = std::shared_ptr<GpuBuffer>;

}  // namespace engine
