// The grading stage of the preview: the GPU grading chain when a compute context is installed, the CPU
// pipeline when there is none or the chain fails. The road taken shows only in the log.
#pragma once

#include <string_view>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

inline constexpr std::string_view kColorGradingLogModule = "vexilo_ai_native::portrait_retouching::color_grading";

// A new image of the same size; the input is left as it is. Never fails.
WorkingRgb grade_preview_gpu_first(const WorkingRgb& image, const RetouchParams& params);

}  // namespace engine
