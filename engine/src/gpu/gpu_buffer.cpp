/*
 * Creates Vulkan buffers, each with a memory allocation of its own, and frees both together. The
 * buffer kind decides the usage flags and the preferred memory, and the memory type obtained
 * decides whether the host may write to the buffer directly. Creation fills the shared object step
 * by step, so a throw in between releases what already exists through the destructor.
 */
#include "gpu/gpu_buffer.h"

#include <cstring>

#include "gpu/gpu_fault.h"

namespace engine {
namespace {

// Transfer flags follow the direction of the data: buffers filled by a copy need dst, those read
// out by a copy need src, and resident pixels need both. A copy in a direction missing here would
// be invalid in Vulkan.
VkBufferUsageFlags buffer_usage(GpuBufferKind kind) {
  constexpr VkBufferUsageFlags storage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  constexpr VkBufferUsageFlags dst = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  constexpr VkBufferUsageFlags src = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  switch (kind) {
    case GpuBufferKind::input_storage: return storage | dst;
    case GpuBufferKind::output_storage: return storage | src;
    case GpuBufferKind::resident_pixels: return storage | dst | src;
    case GpuBufferKind::uniform: return VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | dst;
    case GpuBufferKind::staging: return dst;
    case GpuBufferKind::upload: return src;
  }
  return storage;
}

// These two kinds take part only in copies and are never bound to a shader, as their usage flags
// show.
bool host_side(GpuBufferKind kind) { return kind == GpuBufferKind::staging || kind == GpuBufferKind::upload; }

// Host buffers need coherent host memory (cached for reading back). Device buffers prefer device-local
// memory the host can also map, so that host data is written in place instead of through a copy.
uint32_t choose_memory(const GpuDevice& device, uint32_t type_bits, GpuBufferKind kind) {
  constexpr VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  std::optional<uint32_t> type;
  if (host_side(kind)) {
    type = device.memory_type(type_bits, host, host | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
  } else {
    type =
        device.memory_type(type_bits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | host);
    // Without a suitable device-local type, any type the buffer allows will do, with host-mappable
    // memory still preferred. Only when that fails too does creation throw.
    if (!type) type = device.memory_type(type_bits, 0, host);
  }
  if (!type) throw GpuFault("no memory type for a GPU buffer");
  return *type;
}

}  // namespace

std::shared_ptr<GpuBuffer> GpuBuffer::create(const GpuDevice& device, uint64_t bytes, GpuBufferKind kind,
                                             const std::string& label) {
  std::shared_ptr<GpuBuffer> buffer(new GpuBuffer(device.handle()));
  const VkDevice vk = device.device();
  auto info = vk_struct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  // Vulkan has no empty buffers; a zero-byte request gets the smallest one.
  info.size = bytes == 0 ? 4 : bytes;
  info.usage = buffer_usage(kind);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  vk_check(vkCreateBuffer(vk, &info, nullptr, &buffer->buffer_), "vkCreateBuffer");
  // Keeps the requested size, so a zero-byte buffer reports 0 although Vulkan was given 4.
  buffer->size_ = bytes;
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(vk, buffer->buffer_, &requirements);
  auto allocate = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  // Taken from the requirements rather than from the request, because alignment can make the
  // needed size larger than the buffer.
  allocate.allocationSize = requirements.size;
  allocate.memoryTypeIndex = choose_memory(device, requirements.memoryTypeBits, kind);
  vk_check(vkAllocateMemory(vk, &allocate, nullptr, &buffer->memory_), "vkAllocateMemory");
  // Judged by the memory type actually chosen, since a device buffer may or may not have landed in
  // mappable memory. The test setting makes device buffers count as not host visible even when
  // they could be mapped; staging and upload buffers are exempt from it.
  buffer->host_visible_ = device.memory_type_is(allocate.memoryTypeIndex, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                                              VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) &&
                          (host_side(kind) || !gpu_test_seams().staged_uploads);
  vk_check(vkBindBufferMemory(vk, buffer->buffer_, buffer->memory_, 0), "vkBindBufferMemory");
  device.label(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(buffer->buffer_), label);
  buffer->label_ = label;
  return buffer;
}

// The buffer goes before the memory it is bound to. Either handle may still be null when creation
// stopped early.
GpuBuffer::~GpuBuffer() {
  if (buffer_ != VK_NULL_HANDLE) vkDestroyBuffer(device_->device, buffer_, nullptr);
  if (memory_ != VK_NULL_HANDLE) vkFreeMemory(device_->device, memory_, nullptr);
}

// Needs host-visible memory, no more bytes than the buffer holds and no other mapping of the same
// memory at the time. No flush follows the copy, because host_visible_ is set only for memory that
// is also coherent.
void GpuBuffer::write(std::span<const std::byte> bytes) const {
  if (bytes.empty()) return;
  void* mapped = nullptr;
  vk_check(vkMapMemory(device_->device, memory_, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory");
  std::memcpy(mapped, bytes.data(), bytes.size());
  vkUnmapMemory(device_->device, memory_);
}

}  // namespace engine
