// Film-like luminance grain, strongest in the mid-tones. The noise is a pure function of the pixel's
// coordinates: the same image size always gets the same pattern.
#pragma once

#include <cstdint>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The coordinate hash, in wrapping 32-bit arithmetic.
uint32_t grain_hash(uint32_t x, uint32_t y);
// The hash as noise in [-1, 1].
float grain_noise(uint32_t hash);

// grainAmount above 1e-5.
bool grain_active(const RetouchParams& params);
WorkingRgb apply_grain(const WorkingRgb& image, float amount);

}  // namespace engine
