/*
 * Records compute passes, uploads and copies into one Vulkan command buffer, hands it to the
 * device and reads staging buffers back as floats. Each pass and copy first records a barrier, so
 * they take effect in recording order. The objects they use gather in keep_ and go to the device
 * with the command buffer. Submitting comes last and happens once, because the recording then has
 * no command buffer left. A result reaches the CPU through a staging copy, a host barrier, a wait
 * and a mapping.
 */
#include "gpu/gpu_recording.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gpu/gpu_fault.h"

namespace engine {
namespace {

constexpr uint32_t kWorkgroupSize = 256;
constexpr uint32_t kMaxWorkgroupsPerDimension = 65535;

// A descriptor pool that holds the one set of a pass, released when the pass has run.
class PassDescriptors {
 public:
  // Sizes the pool to exactly the descriptors of this pipeline. Bindings read, rw, uniform, read
  // count as three storage buffers and one uniform buffer, since read and rw share the storage
  // type.
  PassDescriptors(SharedVulkanDevice device, const CompiledPipeline& pipeline) : device_(std::move(device)) {
    uint32_t storage = 0;
    uint32_t uniform = 0;
    for (GpuBinding b : pipeline.bindings()) ++(b == GpuBinding::uniform ? uniform : storage);
    std::vector<VkDescriptorPoolSize> sizes;
    if (storage > 0) sizes.push_back({VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, storage});
    if (uniform > 0) sizes.push_back({VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, uniform});
    auto info = vk_struct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    info.maxSets = 1;
    info.poolSizeCount = static_cast<uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    vk_check(vkCreateDescriptorPool(device_->device, &info, nullptr, &pool_), "vkCreateDescriptorPool");
    const VkDescriptorSetLayout layout = pipeline.set_layout();
    auto allocate = vk_struct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    allocate.descriptorPool = pool_;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &layout;
    vk_check(vkAllocateDescriptorSets(device_->device, &allocate, &set_), "vkAllocateDescriptorSets");
  }
  PassDescriptors(const PassDescriptors&) = delete;
  PassDescriptors& operator=(const PassDescriptors&) = delete;
  // Destroying the pool also frees the set, which therefore has no release of its own. device_ is
  // released after this body, so the device handle is still held here.
  ~PassDescriptors() {
    if (pool_ != VK_NULL_HANDLE) vkDestroyDescriptorPool(device_->device, pool_, nullptr);
  }

  // Position i of the buffers becomes binding i, so callers list them in the order of the
  // pipeline's binding array. A count mismatch throws before any descriptor is written.
  void bind(const CompiledPipeline& pipeline, std::initializer_list<SharedGpuBuffer> buffers) const {
    if (buffers.size() != pipeline.bindings().size()) throw GpuFault("pass bindings do not match the pipeline");
    std::vector<VkDescriptorBufferInfo> infos;
    for (const SharedGpuBuffer& buffer : buffers) infos.push_back({buffer->handle(), 0, VK_WHOLE_SIZE});
    // The writes point into infos, which is complete by now; growing it after this point could
    // move its elements and leave those pointers dangling.
    std::vector<VkWriteDescriptorSet> writes;
    for (uint32_t i = 0; i < infos.size(); ++i) {
      auto write = vk_struct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
      write.dstSet = set_;
      write.dstBinding = i;
      write.descriptorCount = 1;
      write.descriptorType = pipeline.bindings()[i] == GpuBinding::uniform ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER
                                                                           : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
      write.pBufferInfo = &infos[i];
      writes.push_back(write);
    }
    vkUpdateDescriptorSets(device_->device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
  }

  VkDescriptorSet set() const { return set_; }

 private:
  SharedVulkanDevice device_;
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkDescriptorSet set_ = VK_NULL_HANDLE;
};

void record_memory_barrier(VkCommandBuffer commands, VkPipelineStageFlags dst_stages, VkAccessFlags dst_access) {
  auto barrier = vk_struct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.dstAccessMask = dst_access;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT, dst_stages, 0,
                       1, &barrier, 0, nullptr, 0, nullptr);
}

}  // namespace

// Divides before rounding up, because elements + 255 would wrap near the top of uint32_t. 256
// elements give 1 workgroup, 257 give 2.
uint32_t workgroups_for(uint32_t elements) {
  return elements / kWorkgroupSize + (elements % kWorkgroupSize != 0 ? 1 : 0);
}

// Folds a count beyond the per-dimension limit into rows of 65535. 70000 workgroups become 65535 ×
// 2 = 131070, so more invocations can run than there are elements. Zero returns first because x
// would otherwise be 0 and used as a divisor.
GpuDispatchSize dispatch_size(uint32_t workgroups) {
  if (workgroups == 0) return {0, 0, 1};
  const uint32_t x = std::min(workgroups, kMaxWorkgroupsPerDimension);
  return {x, workgroups / x + (workgroups % x != 0 ? 1 : 0), 1};
}

GpuRecording::GpuRecording(GpuDevice& device) : device_(device), commands_(device.begin_commands()) {}

// Covers a recording abandoned before submit, such as when a fault unwinds through it. submit
// nulls commands_, so a buffer already handed over is not discarded here.
GpuRecording::~GpuRecording() {
  if (commands_ != VK_NULL_HANDLE) device_.discard_commands(commands_);
}

void GpuRecording::barrier_before_next() {
  // Earlier shader and transfer writes, of this submission or of one before it, become visible to the next
  // pass or copy; the execution dependency also orders reads before later writes.
  record_memory_barrier(commands_, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                        VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT |
                            VK_ACCESS_TRANSFER_WRITE_BIT);
}

void GpuRecording::upload(const SharedGpuBuffer& target, std::span<const std::byte> bytes) {
  // This write takes place while recording, not in command order, so passes on this target
  // recorded earlier in the same recording see the new bytes too.
  if (target->host_visible()) {
    target->write(bytes);
    return;
  }
  if (bytes.empty()) return;
  SharedGpuBuffer upload = GpuBuffer::create(device_, bytes.size(), GpuBufferKind::upload);
  upload->write(bytes);
  copy(upload, target, bytes.size());
}

SharedGpuBuffer GpuRecording::upload_new(std::span<const std::byte> bytes, GpuBufferKind kind,
                                         const std::string& label) {
  SharedGpuBuffer buffer = GpuBuffer::create(device_, bytes.size(), kind, label);
  upload(buffer, bytes);
  return buffer;
}

void GpuRecording::dispatch(const CompiledPipeline& pipeline, std::initializer_list<SharedGpuBuffer> bindings,
                            uint32_t elements) {
  const GpuDispatchSize size = dispatch_size(workgroups_for(elements));
  // Without workgroups there is no pass at all: neither the binding check nor a barrier happens.
  if (size.x == 0) return;
  auto descriptors = std::make_shared<PassDescriptors>(device_.handle(), pipeline);
  descriptors->bind(pipeline, bindings);
  barrier_before_next();
  vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline.pipeline());
  const VkDescriptorSet set = descriptors->set();
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline.layout(), 0, 1, &set, 0, nullptr);
  vkCmdDispatch(commands_, size.x, size.y, size.z);
  // vkCmdDispatch only records, so the descriptor set and the buffers must stay alive until the
  // GPU has run the pass.
  keep_.push_back(std::move(descriptors));
  for (const SharedGpuBuffer& buffer : bindings) keep_.push_back(buffer);
}

void GpuRecording::copy(const SharedGpuBuffer& from, const SharedGpuBuffer& to, uint64_t bytes, uint64_t to_offset) {
  if (bytes == 0) return;
  barrier_before_next();
  const VkBufferCopy region{0, to_offset, bytes};
  vkCmdCopyBuffer(commands_, from->handle(), to->handle(), 1, &region);
  keep_.push_back(from);
  keep_.push_back(to);
}

SharedGpuBuffer GpuRecording::stage_for_reading(const SharedGpuBuffer& source, uint64_t bytes,
                                                const std::string& label) {
  SharedGpuBuffer staging = GpuBuffer::create(device_, bytes, GpuBufferKind::staging, label);
  stage_into(source, staging, bytes);
  return staging;
}

void GpuRecording::stage_into(const SharedGpuBuffer& source, const SharedGpuBuffer& staging, uint64_t bytes) {
  copy(source, staging, bytes);
  // The host needs a barrier of its own: waiting for the GPU to finish does not by itself make the
  // copied bytes visible to a mapped read.
  record_memory_barrier(commands_, VK_PIPELINE_STAGE_HOST_BIT, VK_ACCESS_HOST_READ_BIT);
}

SharedGpuBuffer GpuRecording::stage_planes_for_reading(std::initializer_list<SharedGpuBuffer> sources,
                                                       uint64_t plane_bytes, const std::string& label) {
  SharedGpuBuffer staging = GpuBuffer::create(device_, plane_bytes * sources.size(), GpuBufferKind::staging, label);
  // Three sources of 1000 bytes each land at offsets 0, 1000 and 2000. The single host barrier
  // after the loop covers the copies of all planes.
  uint64_t offset = 0;
  for (const SharedGpuBuffer& source : sources) {
    copy(source, staging, plane_bytes, offset);
    offset += plane_bytes;
  }
  record_memory_barrier(commands_, VK_PIPELINE_STAGE_HOST_BIT, VK_ACCESS_HOST_READ_BIT);
  return staging;
}

void GpuRecording::submit() {
  const VkCommandBuffer commands = std::exchange(commands_, VK_NULL_HANDLE);
  device_.submit(commands, std::move(keep_));
}

std::expected<std::vector<float>, std::string> GpuRecording::submit_and_read(const SharedGpuBuffer& staging) {
  submit();
  if (!device_.wait_idle() || gpu_test_read_back_lost(staging->label()))
    return std::unexpected(std::string("GPU readback 失败"));
  // The length follows the staging buffer, not the bytes copied, so a larger pooled buffer also
  // yields floats that this recording did not write.
  std::vector<float> values = std::vector<float>(staging->size() / sizeof(float));
  if (values.empty()) return values;
  void* mapped = nullptr;
  if (const VkResult r = vkMapMemory(device_.device(), staging->memory(), 0, VK_WHOLE_SIZE, 0, &mapped);
      r != VK_SUCCESS)
    return std::unexpected("GPU readback 映射失败: " + std::string(vk_result_name(r)));
  std::memcpy(values.data(), mapped, values.size() * sizeof(float));
  vkUnmapMemory(device_.device(), staging->memory());
  return values;
}

std::expected<std::vector<float>, std::string> gpu_read_back_f32(GpuDevice& device, const SharedGpuBuffer& source,
                                                                 uint64_t bytes, const std::string& staging_label) {
  // The barrier ahead of the copy also covers earlier submissions, so the source may come from
  // work that was submitted without waiting.
  GpuRecording recording(device);
  const SharedGpuBuffer staging = recording.stage_for_reading(source, bytes, staging_label);
  return recording.submit_and_read(staging);
}

}  // namespace engine
