/*
 * Builds Vulkan compute pipelines and owns their handles. build_compute_pipeline first checks the
 * bindings against the device limits and the shader's own declarations, and only then creates the
 * objects, writing them straight into a CompiledPipeline. That object's destructor therefore
 * cleans up both a finished pipeline and one abandoned halfway. Failures are logged and come back
 * as an empty optional rather than an exception.
 */
#include "gpu/compute_pipeline.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "gpu/gpu_fault.h"
#include "gpu/gpu_log.h"
#include "gpu/spirv_bindings.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Read-only and read-write bindings share one descriptor type, since Vulkan's descriptor types do
// not separate them.
VkDescriptorType descriptor_type(GpuBinding binding) {
  return binding == GpuBinding::uniform ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}

// Why the bindings exceed the device's descriptor limits, if they do.
std::optional<std::string> binding_limit_excess(const GpuDeviceLimits& limits, std::span<const GpuBinding> bindings) {
  const auto uniforms = static_cast<uint32_t>(std::ranges::count(bindings, GpuBinding::uniform));
  const auto storage = static_cast<uint32_t>(bindings.size()) - uniforms;
  // All bindings sit in one set and one stage, so the smaller of the two limits applies. Exactly
  // reaching it is allowed.
  if (storage > std::min(limits.max_storage_buffers_per_stage, limits.max_storage_buffers_per_set))
    return fmt::format("{} storage buffers exceed the device limit", storage);
  if (uniforms > std::min(limits.max_uniform_buffers_per_stage, limits.max_uniform_buffers_per_set))
    return fmt::format("{} uniform buffers exceed the device limit", uniforms);
  return std::nullopt;
}

// Why the pipeline must not be created: bindings beyond the device's limits, or layout entries that do not
// match the module's own bindings (Vulkan would accept such a pipeline and misbehave at run time).
std::optional<std::string> layout_refusal(const GpuDeviceLimits& limits, std::span<const uint32_t> spirv,
                                          std::span<const GpuBinding> bindings) {
  // The cheap count comes first, so the module is parsed only when the limits hold. A module whose
  // bindings cannot be read is refused as well, with the parser's message as the reason.
  if (auto excess = binding_limit_excess(limits, bindings)) return excess;
  const auto declared = spirv_bindings(spirv);
  if (!declared) return declared.error();
  return spirv_layout_mismatch(*declared, bindings);
}

// The module lives only while the pipeline is created.
class ShaderModule {
 public:
  ShaderModule(VkDevice device, std::span<const uint32_t> spirv) : device_(device) {
    auto info = vk_struct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    // Vulkan wants the code size in bytes, although the code itself is passed as 32-bit words.
    info.codeSize = spirv.size_bytes();
    info.pCode = spirv.data();
    vk_check(vkCreateShaderModule(device, &info, nullptr, &module_), "vkCreateShaderModule");
  }
  ShaderModule(const ShaderModule&) = delete;
  ShaderModule& operator=(const ShaderModule&) = delete;
  ~ShaderModule() { vkDestroyShaderModule(device_, module_, nullptr); }
  VkShaderModule get() const { return module_; }

 private:
  VkDevice device_;
  VkShaderModule module_ = VK_NULL_HANDLE;
};

// Each handle is written through a reference into the caller's object as soon as it exists, so if
// a later step throws, the earlier ones are already owned and get destroyed. The order is fixed:
// the pipeline layout needs the set layout, and the pipeline needs both the layout and the module.
void create_pipeline_objects(CompiledPipeline& out, VkDevice device, std::span<const uint32_t> spirv,
                             VkDescriptorSetLayout& set_layout, VkPipelineLayout& layout, VkPipeline& pipeline) {
  // Destroyed on return or on a throw; Vulkan does not need the module once the pipeline exists.
  const ShaderModule module(device, spirv);
  std::vector<VkDescriptorSetLayoutBinding> entries;
  // The binding number is the position in the list: {read, rw, uniform} gives storage at 0 and 1
  // and a uniform buffer at 2. The order must therefore match the shader's binding numbers.
  for (uint32_t i = 0; i < out.bindings().size(); ++i)
    entries.push_back({i, descriptor_type(out.bindings()[i]), 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
  auto set_info = vk_struct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  set_info.bindingCount = static_cast<uint32_t>(entries.size());
  set_info.pBindings = entries.data();
  vk_check(vkCreateDescriptorSetLayout(device, &set_info, nullptr, &set_layout), "vkCreateDescriptorSetLayout");
  auto layout_info = vk_struct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  layout_info.setLayoutCount = 1;
  layout_info.pSetLayouts = &set_layout;
  vk_check(vkCreatePipelineLayout(device, &layout_info, nullptr, &layout), "vkCreatePipelineLayout");
  auto info = vk_struct<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
  info.stage = vk_struct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = module.get();
  info.stage.pName = "main";
  info.layout = layout;
  vk_check(vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline), "vkCreateComputePipelines");
}

}  // namespace

CompiledPipeline::CompiledPipeline(SharedVulkanDevice device, std::vector<GpuBinding> bindings)
    : device_(std::move(device)), bindings_(std::move(bindings)) {}

// The source's handles are set to null so that only the new object destroys them.
// build_compute_pipeline relies on this when it moves its local into the returned optional.
CompiledPipeline::CompiledPipeline(CompiledPipeline&& other) noexcept
    : device_(std::move(other.device_)),
      bindings_(std::move(other.bindings_)),
      set_layout_(std::exchange(other.set_layout_, VK_NULL_HANDLE)),
      layout_(std::exchange(other.layout_, VK_NULL_HANDLE)),
      pipeline_(std::exchange(other.pipeline_, VK_NULL_HANDLE)) {}

// A moved-from object has no device and has nothing to release. Otherwise the device_ member still
// holds the device while this body runs, because members are destroyed only afterwards.
CompiledPipeline::~CompiledPipeline() {
  if (!device_) return;
  if (pipeline_ != VK_NULL_HANDLE) vkDestroyPipeline(device_->device, pipeline_, nullptr);
  if (layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(device_->device, layout_, nullptr);
  if (set_layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device_->device, set_layout_, nullptr);
}

std::optional<CompiledPipeline> build_compute_pipeline(const GpuDevice& device, std::string_view label,
                                                       std::span<const uint32_t> spirv,
                                                       std::span<const GpuBinding> bindings) {
  // A refusal returns before any Vulkan object is created, so there is nothing to clean up.
  if (auto refused = layout_refusal(device.limits(), spirv, bindings)) {
    log_warn(kGpuContextLogModule, "[gpu] shader 编译失败 {}: {}", label, *refused);
    return std::nullopt;
  }
  // Whatever was created before a fault is released with `built`.
  CompiledPipeline built(device.handle(), std::vector<GpuBinding>(bindings.begin(), bindings.end()));
  try {
    // Placed inside the try block, so a fault raised here takes the same path as a real creation
    // failure.
    gpu_test_pipeline_fault_point(label);
    create_pipeline_objects(built, device.device(), spirv, built.set_layout_, built.layout_, built.pipeline_);
    const std::string name(label);
    // The three objects share the label and differ by suffix: a label `blur` gives `blur_bgl`,
    // `blur_pl` and `blur_cp`.
    device.label(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<uint64_t>(built.set_layout_), name + "_bgl");
    device.label(VK_OBJECT_TYPE_PIPELINE_LAYOUT, reinterpret_cast<uint64_t>(built.layout_), name + "_pl");
    device.label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(built.pipeline_), name + "_cp");
  } catch (...) {
    // Must be called within the handler, since std::current_exception gives the exception only
    // while it is being handled.
    const std::string error = gpu_panic_error(std::current_exception());
    log_warn(kGpuContextLogModule, "[gpu] shader 编译失败 {}: {}", label, error.substr(error.find(": ") + 2));
    return std::nullopt;
  }
  return built;
}

}  // namespace engine
