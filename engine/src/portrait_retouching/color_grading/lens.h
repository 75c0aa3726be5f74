// Lens corrections: radial distortion with an optional zoom that hides the empty corners, a vignette,
// and purple and green fringes removed along strong edges, in this order.
#pragma once

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// Distortion coefficient of the slider: positive values give k < 0.
float lens_distortion_k(float distortion);
// The zoom z with z (1 + k z²) = 1 when k > 1e-6 and the crop is constrained, else 1.
float lens_zoom(float k, bool constrain_crop);

// Any of distortion, vignette and the two defringe amounts above 1e-5 in magnitude.
bool lens_active(const RetouchParams& params);
// Each step under its own test, on a copy; defringe skips images under 3 pixels wide or high.
WorkingRgb apply_lens_corrections(const WorkingRgb& image, const RetouchParams& params);

}  // namespace engine
