// Shadow, midtone and highlight wheels blended by luminance, and a global wheel: each tints towards its
// hue keeping the pixel's luminance, and offsets lightness.
#pragma once

#include <array>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct WheelWeights {
  float shadow = 0.0f;
  float midtone = 0.0f;
  float highlight = 0.0f;
};

// Weights of a pixel of luminance y, normalised to sum 1. The highlight weight rises along a quintic
// smoother step, or with the GPU's formulas along the cubic smoothstep.
WheelWeights wheel_weights(float y, float balance, float blend, GradingFormulas formulas = GradingFormulas::cpu);
// 2 (P - 0.5) of the pure colour P of the hue in degrees.
std::array<float, 3> wheel_tint_direction(float hue);

// Any wheel saturation or lightness above 1e-5 in magnitude; hues, blend and balance alone never are.
bool grading_wheels_active(const RetouchParams& params);
// Rewrites the image it is given, so a caller that hands over its own image saves a copy.
WorkingRgb apply_grading_wheels(WorkingRgb image, const RetouchParams& params,
                                GradingFormulas formulas = GradingFormulas::cpu);

}  // namespace engine
