// The pixel passes of stage A around its model and filter steps: the flaw blends and the paste of a face
// region back into the image.
#pragma once

#include <cstdint>

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// Every value of `image` becomes target · k + value · (1 − k); both images have one size.
void blend_toward(WorkingRgb& image, const WorkingRgb& target, float k);

// Per pixel t = clamp(mask, 0, 1) · k, then target · t + value · (1 − t); the mask has the image's rows and
// columns.
void blend_toward_under_mask(WorkingRgb& image, const WorkingRgb& target, const FloatGrid& mask, float k);

// The region's pixels written into `image` at (x0, y0), cut where they pass its right or bottom edge.
void paste_region(const WorkingRgb& region, uint32_t x0, uint32_t y0, WorkingRgb& image);

}  // namespace engine
