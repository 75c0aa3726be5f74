// The GPU operations the retouch stages call. Until the compute backend provides them, each answers its
// failure text and the stages take their CPU paths.
#pragma once

#include <expected>
#include <string>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The whole grading chain on the GPU: the graded image, or why it could not run.
std::expected<WorkingRgb, std::string> gpu_grade_chain(const WorkingRgb& image, const RetouchParams& params);

}  // namespace engine
