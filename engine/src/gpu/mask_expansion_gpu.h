// Mask expansion on the GPU: one pass that samples concatenated 512 × 512 face masks through their
// affine records, read back in one go.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/aligned_mask_affine.h"

namespace engine {

struct GpuComputeContext;

// The image pixels (left + x, top + y) for x < width and y < height.
struct MaskPlaneWindow {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// One face's masks over the window, one plane per record in record order (plane i starts at float
// i × width × height, row-major over the window). Takes the context lock.
// "expand_mask 输出超过 GPU 限制 (<out>B > <limit>B)".
std::expected<std::vector<float>, std::string> gpu_expand_mask(std::span<const float> mask_data,
                                                               std::span<const AlignedMaskAffine> records,
                                                               const MaskPlaneWindow& window);

// What one expansion pass reads and writes; labels are the prefix followed by _mask, _affines, _out,
// _params and _staging.
struct MaskExpansionPass {
  std::string_view pipeline;
  std::string_view label_prefix;
  std::span<const uint32_t> params;
  uint32_t elements = 0;     // invocations
  uint64_t out_values = 0;   // floats written and read back
};

// Whether every record's mask lies inside the data, so that the shader never reads past it.
bool mask_records_inside(std::span<const float> mask_data, std::span<const AlignedMaskAffine> records);

// The pass on the context (whose lock the caller holds) after its pipeline check.
std::expected<std::vector<float>, std::string> run_mask_expansion_pass(const GpuComputeContext& context,
                                                                       std::span<const float> mask_data,
                                                                       std::span<const AlignedMaskAffine> records,
                                                                       const MaskExpansionPass& pass);

}  // namespace engine
