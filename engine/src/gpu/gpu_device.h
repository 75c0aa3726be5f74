// The Vulkan device the GPU context runs on: instance, the chosen physical device, one compute queue, a
// command pool, and the submissions still in flight with what they use.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/vulkan.h"

namespace engine {

// What device choice looks at.
struct GpuAdapterCandidate {
  VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
  bool has_compute_queue = false;
  uint32_t max_invocations = 0;
  uint32_t max_group_size_x = 0;
  uint32_t max_groups_x = 0;
  uint32_t max_groups_y = 0;
};

// The best usable candidate: discrete, integrated, other, virtual, then a CPU device when software devices
// are allowed; the first of equal rank. None when no candidate can run 256 invocations a workgroup over
// 65535 workgroups in x and y.
std::optional<std::size_t> choose_gpu_adapter(std::span<const GpuAdapterCandidate> candidates, bool allow_software);

struct GpuDeviceLimits {
  uint64_t max_storage_binding = 0;  // maxStorageBufferRange
  uint64_t max_buffer_size = 0;      // maintenance4's maxBufferSize, else maxMemoryAllocationSize
  uint32_t max_storage_buffers_per_stage = 0;
  uint32_t max_uniform_buffers_per_stage = 0;
  uint32_t max_storage_buffers_per_set = 0;
  uint32_t max_uniform_buffers_per_set = 0;
};

// Anything a submission must keep alive until the device has run it.
using GpuKeepAlive = std::shared_ptr<const void>;

// The instance and logical device, destroyed when the last object made on them is gone: buffers and
// pipelines share it, so they may outlive the context that made them.
struct VulkanDeviceHandle {
  VulkanDeviceHandle() = default;
  VulkanDeviceHandle(const VulkanDeviceHandle&) = delete;
  VulkanDeviceHandle& operator=(const VulkanDeviceHandle&) = delete;
  ~VulkanDeviceHandle();

  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  std::atomic<uint64_t> validation_messages{0};
};
using SharedVulkanDevice = std::shared_ptr<const VulkanDeviceHandle>;

class GpuDevice {
 public:
  // Loads the loader, picks a device and creates it; logs the adapter and its limits. Errors:
  // "未找到可用的 GPU 适配器", or the failing call's result.
  static std::expected<std::shared_ptr<GpuDevice>, std::string> create();

  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;
  ~GpuDevice();

  VkDevice device() const { return handle_->device; }
  SharedVulkanDevice handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const GpuDeviceLimits& limits() const { return limits_; }

  // A memory type of the bits with the flags wanted, preferring those with the flags preferred as well.
  std::optional<uint32_t> memory_type(uint32_t type_bits, VkMemoryPropertyFlags wanted,
                                      VkMemoryPropertyFlags preferred) const;
  bool memory_type_is(uint32_t type, VkMemoryPropertyFlags flags) const;

  // A primary command buffer, begun for one submission.
  VkCommandBuffer begin_commands();
  // Ends and submits the commands; `keep` lives until they have run. No wait.
  void submit(VkCommandBuffer commands, std::vector<GpuKeepAlive> keep);
  // Drops commands that will not be submitted.
  void discard_commands(VkCommandBuffer commands);
  // Waits for every submission without a timeout. False when the wait failed.
  bool wait_idle();

  // Completed waits for the device: one per read-back.
  uint64_t idle_waits() const { return idle_waits_; }

  // Names a Vulkan object in validation messages and GPU debuggers; nothing without the debug extension.
  void label(VkObjectType type, uint64_t handle, const std::string& name) const;

  // Validation messages seen since creation (with VEXILO_GPU_VALIDATION=1).
  uint64_t validation_messages() const { return handle_->validation_messages.load(); }

 private:
  struct InFlight {
    VkFence fence = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    std::vector<GpuKeepAlive> keep;
  };

  GpuDevice() = default;
  // The instance, with the validation layer and its messenger when asked for and installed.
  std::optional<std::string> open_instance(bool validation);
  void watch_validation();
  // The best usable device, its limits and compute queue; logs the adapter and limit lines.
  std::optional<std::string> choose_physical_device();
  std::optional<std::string> create_logical_device();
  void retire_finished();
  void retire(InFlight& submission);
  static VkBool32 VKAPI_PTR on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT types,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void* user);

  std::shared_ptr<VulkanDeviceHandle> handle_ = std::make_shared<VulkanDeviceHandle>();
  uint32_t instance_api_ = VK_API_VERSION_1_1;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  uint32_t queue_family_ = 0;
  VkCommandPool command_pool_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory_{};
  GpuDeviceLimits limits_;
  std::string name_;
  std::vector<InFlight> in_flight_;
  uint64_t idle_waits_ = 0;
};

}  // namespace engine
