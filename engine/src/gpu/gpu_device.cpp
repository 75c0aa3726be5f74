/*
 * Opens Vulkan for compute, from the loader to a command pool, then tracks submitted work until
 * the device has run it. GpuDevice::create runs the set-up steps in a fixed order, since each
 * needs handles stored by the one before. After that begin_commands hands out a command buffer,
 * and submit or discard_commands takes it back. Submitted work waits in in_flight_ with its fence
 * and keep-alives until retire frees it. Nothing here locks, while Vulkan wants a queue and a
 * command pool used by one thread at a time, so callers must serialise these calls.
 */
#include "gpu/gpu_device.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "gpu/gpu_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kNoAdapter = "未找到可用的 GPU 适配器";
constexpr std::string_view kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Only the exact value "1" turns a flag on; unset, empty, "0" and "true" all read as off.
bool env_flag_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

// Lower is better. A CPU device lands in the default, so even when software is allowed it wins
// only if no other type is usable.
int adapter_rank(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 3;
    default: return 4;
  }
}

bool adapter_usable(const GpuAdapterCandidate& c, bool allow_software) {
  if (c.type == VK_PHYSICAL_DEVICE_TYPE_CPU && !allow_software) return false;
  // The limits must hold together: 256 invocations with an x size of at most 128 is refused, since
  // the total alone does not allow 256 along x.
  return c.has_compute_queue && c.max_invocations >= 256 && c.max_group_size_x >= 256 && c.max_groups_x >= 65535 &&
         c.max_groups_y >= 65535;
}

bool has_layer(std::string_view name) {
  // The two-call pattern used by the enumerations below as well: a null array yields the count,
  // then the second call fills an array of that size.
  uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  for (const auto& layer : layers)
    if (name == layer.layerName) return true;
  return false;
}

bool has_device_extension(VkPhysicalDevice device, std::string_view name) {
  uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
  for (const auto& extension : extensions)
    if (name == extension.extensionName) return true;
  return false;
}

// The lowest-numbered family with compute wins, even if it also does graphics.
std::optional<uint32_t> compute_queue_family(VkPhysicalDevice device) {
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
  for (uint32_t i = 0; i < count; ++i)
    if ((families[i].queueFlags & VK_QUEUE_COMPUTE_BIT) != 0 && families[i].queueCount > 0) return i;
  return std::nullopt;
}

GpuAdapterCandidate describe_adapter(VkPhysicalDevice device) {
  VkPhysicalDeviceProperties properties{};
  vkGetPhysicalDeviceProperties(device, &properties);
  const VkPhysicalDeviceLimits& l = properties.limits;
  // Filled by position, so the order must follow the members of GpuAdapterCandidate; swapped
  // uint32_t values would still compile.
  return {properties.deviceType, compute_queue_family(device).has_value(), l.maxComputeWorkGroupInvocations,
          l.maxComputeWorkGroupSize[0], l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1]};
}

GpuDeviceLimits read_limits(VkPhysicalDevice device, uint32_t instance_api) {
  VkPhysicalDeviceProperties base{};
  vkGetPhysicalDeviceProperties(device, &base);
  // maxBufferSize comes with maintenance4, which is core from 1.3. Both sides must reach 1.3 for
  // that: a 1.3 device under a 1.1 instance counts only if it lists the extension.
  const bool maintenance4 = (base.apiVersion >= VK_API_VERSION_1_3 && instance_api >= VK_API_VERSION_1_3) ||
                            has_device_extension(device, VK_KHR_MAINTENANCE_4_EXTENSION_NAME);
  auto m4 =
      vk_struct<VkPhysicalDeviceMaintenance4Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_PROPERTIES);
  auto m3 =
      vk_struct<VkPhysicalDeviceMaintenance3Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES);
  // m4 is chained only when supported; otherwise it stays unfilled and the return below takes the
  // size from m3.
  m3.pNext = maintenance4 ? &m4 : nullptr;
  auto properties = vk_struct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  properties.pNext = &m3;
  vkGetPhysicalDeviceProperties2(device, &properties);
  const VkPhysicalDeviceLimits& l = properties.properties.limits;
  return {l.maxStorageBufferRange, maintenance4 ? uint64_t{m4.maxBufferSize} : uint64_t{m3.maxMemoryAllocationSize},
          l.maxPerStageDescriptorStorageBuffers, l.maxPerStageDescriptorUniformBuffers,
          l.maxDescriptorSetStorageBuffers, l.maxDescriptorSetUniformBuffers};
}

}  // namespace

std::optional<std::size_t> choose_gpu_adapter(std::span<const GpuAdapterCandidate> candidates, bool allow_software) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!adapter_usable(candidates[i], allow_software)) continue;
    // The strict comparison keeps the first of equal rank. For integrated, discrete, discrete:
    // index 0 is taken, index 1 replaces it (0 < 1), and index 2 does not (0 < 0 fails), so the
    // answer is 1.
    if (!best || adapter_rank(candidates[i].type) < adapter_rank(candidates[*best].type)) best = i;
  }
  return best;
}

std::expected<std::shared_ptr<GpuDevice>, std::string> GpuDevice::create() {
  if (volkInitialize() != VK_SUCCESS) return std::unexpected(std::string(kNoAdapter));
  // The constructor is private, so make_shared cannot reach it. From here an early return drops
  // the only reference, and the destructors release what the finished steps created.
  std::shared_ptr<GpuDevice> device(new GpuDevice());
  if (auto error = device->open_instance(env_flag_set("VEXILO_GPU_VALIDATION")))
    return std::unexpected(std::move(*error));
  if (auto error = device->choose_physical_device()) return std::unexpected(std::move(*error));
  if (auto error = device->create_logical_device()) return std::unexpected(std::move(*error));
  return device;
}

std::optional<std::string> GpuDevice::open_instance(bool validation) {
  uint32_t loader_api = VK_API_VERSION_1_1;
  // A 1.0 loader lacks this function, so the pointer is tested first.
  if (vkEnumerateInstanceVersion != nullptr) vkEnumerateInstanceVersion(&loader_api);
  // A 1.2 loader gives 1.1 and a 1.4 loader gives 1.3. The floor is 1.1 because read_limits calls
  // vkGetPhysicalDeviceProperties2, core since that version.
  instance_api_ = loader_api >= VK_API_VERSION_1_3 ? VK_API_VERSION_1_3 : VK_API_VERSION_1_1;
  auto app = vk_struct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  app.pApplicationName = "vexilo_ai";
  app.apiVersion = instance_api_;
  auto info = vk_struct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  info.pApplicationInfo = &app;
  // info only points at layer, extension and features, so they are declared outside the if below
  // and live until vkCreateInstance returns.
  const char* layer = kValidationLayer.data();
  const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
  const std::array<VkValidationFeatureEnableEXT, 1> sync{VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
  auto features = vk_struct<VkValidationFeaturesEXT>(VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT);
  features.enabledValidationFeatureCount = static_cast<uint32_t>(sync.size());
  features.pEnabledValidationFeatures = sync.data();
  // Asking for a layer that is not installed would make vkCreateInstance fail, so validation is
  // dropped instead.
  validation = validation && has_layer(kValidationLayer);
  if (validation) {
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = &layer;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
    info.pNext = &features;
  }
  if (const VkResult r = vkCreateInstance(&info, nullptr, &handle_->instance); r != VK_SUCCESS) {
    // Null tells the handle's destructor that there is no instance to destroy.
    handle_->instance = VK_NULL_HANDLE;
    return r == VK_ERROR_INCOMPATIBLE_DRIVER ? std::string(kNoAdapter) : std::string(vk_result_name(r));
  }
  // volk's instance-level function pointers are set here, so this must come before
  // watch_validation and the device calls.
  volkLoadInstance(handle_->instance);
  if (validation) watch_validation();
  return std::nullopt;
}

void GpuDevice::watch_validation() {
  auto messenger =
      vk_struct<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
  messenger.messageSeverity =
      VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
  messenger.pfnUserCallback = &GpuDevice::on_validation_message;
  // The callback gets the shared handle, not this GpuDevice: buffers may keep the handle and its
  // messenger alive after the GpuDevice is gone.
  messenger.pUserData = handle_.get();
  vkCreateDebugUtilsMessengerEXT(handle_->instance, &messenger, nullptr, &handle_->messenger);
}

std::optional<std::string> GpuDevice::choose_physical_device() {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(handle_->instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(handle_->instance, &count, devices.data());
  std::vector<GpuAdapterCandidate> candidates;
  // One candidate per device in the same order, so the chosen index also fits devices.
  for (VkPhysicalDevice d : devices) candidates.push_back(describe_adapter(d));
  const auto chosen = choose_gpu_adapter(candidates, env_flag_set("VEXILO_GPU_ALLOW_SOFTWARE"));
  if (!chosen) return std::string(kNoAdapter);
  physical_ = devices[*chosen];
  VkPhysicalDeviceProperties properties{};
  vkGetPhysicalDeviceProperties(physical_, &properties);
  name_ = properties.deviceName;
  limits_ = read_limits(physical_, instance_api_);
  vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);
  // Dereferenced without a test because adapter_usable refuses a device that has no such family.
  queue_family_ = *compute_queue_family(physical_);
  log_info(kGpuContextLogModule, "[gpu] 适配器: {} ({})", name_, kGpuBackendName);
  log_info(kGpuContextLogModule, "[gpu] 限制: max_storage_buffer_binding_size={}, max_buffer_size={}",
           limits_.max_storage_binding, limits_.max_buffer_size);
  return std::nullopt;
}

std::optional<std::string> GpuDevice::create_logical_device() {
  log_info(kGpuContextLogModule, "[gpu] 正在 request_device…");
  const float priority = 1.0f;
  auto queue = vk_struct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  queue.queueFamilyIndex = queue_family_;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  auto info = vk_struct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  // No device extensions or optional features are requested, so code using this device cannot rely
  // on them.
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  if (const VkResult r = vkCreateDevice(physical_, &info, nullptr, &handle_->device); r != VK_SUCCESS) {
    handle_->device = VK_NULL_HANDLE;
    return std::string(vk_result_name(r));
  }
  vkGetDeviceQueue(handle_->device, queue_family_, 0, &queue_);
  label(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<uint64_t>(handle_->device), "vexilo_gpu");
  auto pool = vk_struct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  // Without the reset flag a single command buffer cannot be recorded again; each one is freed
  // after its use and a new one allocated.
  pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  pool.queueFamilyIndex = queue_family_;
  if (const VkResult r = vkCreateCommandPool(handle_->device, &pool, nullptr, &command_pool_); r != VK_SUCCESS) {
    command_pool_ = VK_NULL_HANDLE;
    return std::string(vk_result_name(r));
  }
  return std::nullopt;
}

// Device and messenger go before the instance they belong to, and the messenger outlives the
// device so that messages from vkDestroyDevice are still counted. Null members are skipped, which
// covers a set-up that stopped halfway.
VulkanDeviceHandle::~VulkanDeviceHandle() {
  if (device != VK_NULL_HANDLE) vkDestroyDevice(device, nullptr);
  if (messenger != VK_NULL_HANDLE) vkDestroyDebugUtilsMessengerEXT(instance, messenger, nullptr);
  if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
}

// Without a logical device nothing was submitted and no pool exists, so there is nothing to do.
// Otherwise the wait comes first, because fences and command buffers must not be destroyed while
// in use, and the pool goes last, because retire frees command buffers into it. The logical device
// itself lives on until the last holder of handle_ is gone.
GpuDevice::~GpuDevice() {
  if (handle_->device == VK_NULL_HANDLE) return;
  vkDeviceWaitIdle(handle_->device);
  for (InFlight& submission : in_flight_) retire(submission);
  in_flight_.clear();
  if (command_pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(handle_->device, command_pool_, nullptr);
}

// Bit i of type_bits admits type i. With type_bits 0b110, where types 1 and 2 both have the wanted
// flags but only type 2 the preferred ones, type 1 becomes the fallback and type 2 is returned.
// With preferred 0 the first match returns at once.
std::optional<uint32_t> GpuDevice::memory_type(uint32_t type_bits, VkMemoryPropertyFlags wanted,
                                               VkMemoryPropertyFlags preferred) const {
  std::optional<uint32_t> fallback;
  for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
    if ((type_bits & (1u << i)) == 0 || !memory_type_is(i, wanted)) continue;
    if (memory_type_is(i, preferred)) return i;
    if (!fallback) fallback = i;
  }
  return fallback;
}

bool GpuDevice::memory_type_is(uint32_t type, VkMemoryPropertyFlags flags) const {
  return (memory_.memoryTypes[type].propertyFlags & flags) == flags;
}

VkCommandBuffer GpuDevice::begin_commands() {
  // Polling here keeps finished submissions from piling up when nobody calls wait_idle.
  retire_finished();
  auto allocate = vk_struct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  allocate.commandPool = command_pool_;
  allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocate.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  vk_check(vkAllocateCommandBuffers(handle_->device, &allocate, &commands), "vkAllocateCommandBuffers");
  auto begin = vk_struct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (const VkResult r = vkBeginCommandBuffer(commands, &begin); r != VK_SUCCESS) {
    // The caller never receives this buffer, so it is freed before the failure is reported.
    vkFreeCommandBuffers(handle_->device, command_pool_, 1, &commands);
    vk_check(r, "vkBeginCommandBuffer");
  }
  return commands;
}

void GpuDevice::submit(VkCommandBuffer commands, std::vector<GpuKeepAlive> keep) {
  // The submission owns the commands and keep-alives from the start, so the failure path below
  // releases everything through retire.
  InFlight submission{VK_NULL_HANDLE, commands, std::move(keep)};
  VkResult r = vkEndCommandBuffer(commands);
  auto fence = vk_struct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  if (r == VK_SUCCESS) r = vkCreateFence(handle_->device, &fence, nullptr, &submission.fence);
  if (r == VK_SUCCESS) {
    auto info = vk_struct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    info.commandBufferCount = 1;
    info.pCommandBuffers = &commands;
    r = vkQueueSubmit(queue_, 1, &info, submission.fence);
  }
  // The queue took nothing, so release needs no wait. If vkEndCommandBuffer failed, the fence is
  // still null and retire skips it.
  if (r != VK_SUCCESS) {
    retire(submission);
    vk_check(r, "vkQueueSubmit");
  }
  // Listed only once accepted by the queue, so the fences in in_flight_ all belong to real
  // submissions.
  in_flight_.push_back(std::move(submission));
}

void GpuDevice::label(VkObjectType type, uint64_t handle, const std::string& name) const {
  // The debug extension is enabled only together with validation, so a missing messenger means the
  // naming call must not be made.
  if (handle_->messenger == VK_NULL_HANDLE || name.empty()) return;
  auto info = vk_struct<VkDebugUtilsObjectNameInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT);
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name.c_str();
  vkSetDebugUtilsObjectNameEXT(handle_->device, &info);
}

// Only for buffers not given to submit, which frees its own even on failure; doing both would free
// one twice.
void GpuDevice::discard_commands(VkCommandBuffer commands) {
  vkFreeCommandBuffers(handle_->device, command_pool_, 1, &commands);
}

bool GpuDevice::wait_idle() {
  bool ok = true;
  for (InFlight& submission : in_flight_) {
    const VkResult r = vkWaitForFences(handle_->device, 1, &submission.fence, VK_TRUE, UINT64_MAX);
    // A lost device goes to vk_check before anything is retired; other errors only turn the result
    // false.
    if (r == VK_ERROR_DEVICE_LOST) vk_check(r, "vkWaitForFences");
    ok = ok && r == VK_SUCCESS;
  }
  // After a failed wait the device may still be using the resources, so all entries stay, even
  // those whose fence signalled; begin_commands can retire these later. With nothing in flight the
  // wait succeeds and still counts.
  if (ok) {
    for (InFlight& submission : in_flight_) retire(submission);
    in_flight_.clear();
    ++idle_waits_;
  }
  return ok;
}

void GpuDevice::retire_finished() {
  std::erase_if(in_flight_, [this](InFlight& submission) {
    // A running submission and a failed query both keep the entry; only a signalled fence shows
    // that the device is done with it.
    if (vkGetFenceStatus(handle_->device, submission.fence) != VK_SUCCESS) return false;
    retire(submission);
    return true;
  });
}

// Call only when the device has finished the submission or never got it: clearing keep may drop
// the last reference to a buffer. The nulled handles make a second call harmless.
void GpuDevice::retire(InFlight& submission) {
  if (submission.fence != VK_NULL_HANDLE) vkDestroyFence(handle_->device, submission.fence, nullptr);
  if (submission.commands != VK_NULL_HANDLE)
    vkFreeCommandBuffers(handle_->device, command_pool_, 1, &submission.commands);
  submission.fence = VK_NULL_HANDLE;
  submission.commands = VK_NULL_HANDLE;
  submission.keep.clear();
}

VkBool32 VKAPI_PTR GpuDevice::on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  // Vulkan may call this from whichever thread made the offending call, hence the atomic counter.
  static_cast<VulkanDeviceHandle*>(user)->validation_messages.fetch_add(1);
  log_warn(kGpuContextLogModule, "[gpu] validation: {}", data != nullptr && data->pMessage ? data->pMessage : "");
  // VK_FALSE lets the call that triggered the message go on.
  return VK_FALSE;
}

}  // namespace engine
