// Clarity of the skin: the luminance detail above a small blur, added under a mask to all three channels
// alike, so brightness detail rises without shifting colours.
#pragma once

#include <expected>
#include <string>

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// A copy for amounts up to 0.00001; "skin mask 尺寸与图像不一致" for a mask of another size.
std::expected<WorkingRgb, std::string> luma_unsharp_mask(const WorkingRgb& image, const FloatGrid& mask, float amount);

}  // namespace engine
