// The body slimming gather as one recorded pass, shared by the extra flow and the fused body chain.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gpu/gpu_recording.h"
#include "image/float_grid.h"
#include "portrait_retouching/body_reshaping/body_flow_center.h"

namespace engine {

struct ExtraGatherLabels {
  std::string centers;
  std::string mask;
  std::string mask_dummy;
  std::string params;
};

// Records the gather of the centres into `out` (width × height flow pairs), weakened by the protect mask
// when one is given; the mask must hold width × height values.
void record_extra_flow_gather(GpuRecording& recording, const CompiledPipeline& pipeline,
                              std::span<const Center> centres, const FloatGrid* protect, uint32_t width,
                              uint32_t height, const SharedGpuBuffer& out, const ExtraGatherLabels& labels);

// Whether the protect mask is one value per pixel of the flow, as the gather reads it.
bool protect_fits_flow(const FloatGrid* protect, uint32_t width, uint32_t height);

}  // namespace engine
