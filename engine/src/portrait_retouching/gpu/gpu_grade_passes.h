// The pass sequence of the GPU grading on an image already on the GPU, and which of its stages run.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "gpu/gpu_buffer.h"
#include "gpu/gpu_context.h"
#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct GradeStages {
  bool shadows_highlights = false;
  bool clarity = false;
  bool noise_reduction = false;
  bool colour_noise = false;
  bool sharpen = false;
  bool grain = false;
};

GradeStages grade_stages(const RetouchParams& params);

// The first missing pipeline group a requested stage needs, as its " 不可用" text.
std::optional<std::string> missing_grade_pipelines(const GpuComputeContext& context, const RetouchParams& params);

// The image (n × 12 bytes, working form), the packed parameter block and the curve table, all taken over;
// the graded image read back. The caller holds the context lock.
std::expected<WorkingRgb, std::string> gpu_grade_passes(const GpuComputeContext& context, SharedGpuBuffer image,
                                                        SharedGpuBuffer block, SharedGpuBuffer curves,
                                                        const RetouchParams& params, uint32_t width, uint32_t height);

}  // namespace engine
