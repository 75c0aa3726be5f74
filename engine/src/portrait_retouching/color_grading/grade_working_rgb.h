// The CPU grading pipeline: every colour module in its fixed order, each skipped while its controls are
// neutral, so an all-neutral parameter set costs one copy of a borrowed image and none of one handed over.
#pragma once

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// A new image of the same size; the input is left as it is. Never fails.
WorkingRgb grade_working_rgb(const WorkingRgb& image, const RetouchParams& params,
                             GradingFormulas formulas = GradingFormulas::cpu);
// The same image from an input handed over: the modules rewrite it where they can, and it comes back as it
// was, uncopied, when every module is neutral.
WorkingRgb grade_working_rgb(WorkingRgb&& image, const RetouchParams& params,
                             GradingFormulas formulas = GradingFormulas::cpu);

// The dehaze airlight of the image as grading sees it (after calibration and white balance); 1.0 while
// dehaze is neutral.
float grading_airlight(const WorkingRgb& image, const RetouchParams& params);

// Whether the tone block (tone pass, shadows and highlights, curves, vibrance and saturation, clarity) runs.
bool tone_block_active(const RetouchParams& params);

}  // namespace engine
