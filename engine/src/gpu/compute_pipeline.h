// One compute pipeline with the descriptor set layout it was built with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/gpu_device.h"

namespace engine {

// The type of one binding of set 0: storage read-only, storage read-write, uniform.
enum class GpuBinding : uint8_t { read, rw, uniform };

class CompiledPipeline {
 public:
  CompiledPipeline(SharedVulkanDevice device, std::vector<GpuBinding> bindings);
  CompiledPipeline(CompiledPipeline&& other) noexcept;
  CompiledPipeline& operator=(CompiledPipeline&&) = delete;
  CompiledPipeline(const CompiledPipeline&) = delete;
  CompiledPipeline& operator=(const CompiledPipeline&) = delete;
  ~CompiledPipeline();

  VkPipeline pipeline() const { return pipeline_; }
  VkPipelineLayout layout() const { return layout_; }
  VkDescriptorSetLayout set_layout() const { return set_layout_; }
  std::span<const GpuBinding> bindings() const { return bindings_; }

 private:
  friend std::optional<CompiledPipeline> build_compute_pipeline(const GpuDevice&, std::string_view,
                                                                std::span<const uint32_t>, std::span<const GpuBinding>);
  SharedVulkanDevice device_;
  std::vector<GpuBinding> bindings_;
  VkDescriptorSetLayout set_layout_ = VK_NULL_HANDLE;
  VkPipelineLayout layout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
};

// Builds the pipeline of a SPIR-V module with entry point `main` and one descriptor set of the bindings.
// A fault, or bindings beyond the device's descriptor limits, logs "[gpu] shader 编译失败 {label}: {why}"
// and gives nothing.
std::optional<CompiledPipeline> build_compute_pipeline(const GpuDevice& device, std::string_view label,
                                                       std::span<const uint32_t> spirv,
                                                       std::span<const GpuBinding> bindings);

}  // namespace engine
