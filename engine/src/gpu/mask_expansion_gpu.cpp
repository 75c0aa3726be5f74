/*
 * Expands one face's masks over a window of the photo in a single GPU pass and returns the planes
 * as floats. gpu_expand_mask checks its input before it takes the context lock, then the slot and
 * the output size under it. run_mask_expansion_pass uploads the inputs, dispatches and waits for
 * the read-back, all within that lock. It leaves the check of the record offsets to its caller.
 */
#include "gpu/mask_expansion_gpu.h"

#include <array>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "gpu/mask_expansion.h"

namespace engine {
namespace {

std::string pass_label(const MaskExpansionPass& pass, std::string_view suffix) {
  return fmt::format("{}_{}", pass.label_prefix, suffix);
}

}  // namespace

// The sum is 64-bit because a 32-bit offset near its maximum would wrap. With two masks, 524288
// values, offset 262144 ends exactly at the limit and passes, while 262145 fails.
bool mask_records_inside(std::span<const float> mask_data, std::span<const AlignedMaskAffine> records) {
  constexpr uint64_t kMaskValues = uint64_t{kAlignedMaskSide} * kAlignedMaskSide;
  for (const AlignedMaskAffine& record : records)
    if (uint64_t{record.mask_offset} + kMaskValues > mask_data.size()) return false;
  return true;
}

std::expected<std::vector<float>, std::string> run_mask_expansion_pass(const GpuComputeContext& context,
                                                                       std::span<const float> mask_data,
                                                                       std::span<const AlignedMaskAffine> records,
                                                                       const MaskExpansionPass& pass) {
  auto pipeline = require_pipeline(context, pass.pipeline);
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  gpu_test_fault_point(pass.pipeline);
  // require_pipeline has already failed if the context has no device, so there is one to
  // dereference.
  GpuDevice& device = *context.device;
  const uint64_t out_bytes = pass.out_values * 4;
  GpuRecording recording(device);
  auto masks = recording.upload_new(std::as_bytes(mask_data), GpuBufferKind::input_storage, pass_label(pass, "mask"));
  auto affines =
      recording.upload_new(std::as_bytes(records), GpuBufferKind::input_storage, pass_label(pass, "affines"));
  auto out = GpuBuffer::create(device, out_bytes, GpuBufferKind::output_storage, pass_label(pass, "out"));
  auto params = recording.upload_new(std::as_bytes(pass.params), GpuBufferKind::uniform, pass_label(pass, "params"));
  // The order must match the pipeline's binding array: for expand_mask two reads, one rw, then the
  // uniform.
  recording.dispatch(**pipeline, {masks, affines, out, params}, pass.elements);
  const SharedGpuBuffer staging = recording.stage_for_reading(out, out_bytes, pass_label(pass, "staging"));
  return recording.submit_and_read(staging);
}

std::expected<std::vector<float>, std::string> gpu_expand_mask(std::span<const float> mask_data,
                                                               std::span<const AlignedMaskAffine> records,
                                                               const MaskPlaneWindow& window) {
  if (window.width == 0 || window.height == 0 || records.empty())
    return std::unexpected(std::string("expand_mask 没有像素或遮罩"));
  if (!mask_records_inside(mask_data, records)) return std::unexpected(std::string("expand_mask 遮罩数据不足"));
  const uint64_t pixels = uint64_t{window.width} * window.height;
  const std::array<uint32_t, 8> params{window.width, window.height, static_cast<uint32_t>(records.size()),
                                       window.left,  window.top,    0,
                                       0,            0};
  return with_gpu_context([&](const GpuComputeContext& context) -> std::expected<std::vector<float>, std::string> {
    if (!context.has_slot("expand_mask")) return std::unexpected(std::string("expand_mask 不可用"));
    const uint64_t out_bytes = records.size() * pixels * 4;
    // Checked before any buffer is created. Two records over 100 × 50 pixels need 2 × 5000 × 4 =
    // 40000 bytes.
    if (out_bytes > context.storage_limit())
      return std::unexpected(fmt::format("expand_mask 输出超过 GPU 限制 ({}B > {}B)", out_bytes, context.storage_limit()));
    // The dispatch counts pixels while the output counts floats, so two records over 5000 pixels
    // mean 5000 elements and 10000 values.
    return run_mask_expansion_pass(context, mask_data, records,
                                   {"expand_mask", "em", params, static_cast<uint32_t>(pixels), records.size() * pixels});
  });
}

}  // namespace engine
