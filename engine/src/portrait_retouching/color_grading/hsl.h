// Hue, saturation and lightness shifts of eight hue zones: per-pixel shift maps built from the zones near
// each pixel's hue, smoothed so neighbouring hues get the same adjustment, then applied in HSL.
#pragma once

#include <cstdint>
#include <span>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// Replaces the map by its 5 x 5 box mean, windows clipped at the border; scratch holds width x height.
void smooth_shift_map_5x5(std::span<float> map, std::span<float> scratch, uint32_t width, uint32_t height);

// Any of the 24 zone values above 1e-5 in magnitude.
bool hsl_active(const RetouchParams& params);
// Rewrites the image it is given, so a caller that hands over its own image saves a copy. With the GPU's
// formulas each pixel takes its own zones' shift, unsmoothed, and the chroma fade acts on lightness once.
WorkingRgb apply_hsl(WorkingRgb image, const RetouchParams& params, GradingFormulas formulas = GradingFormulas::cpu);

}  // namespace engine
