// Skin whitening: linear sRGB raised towards white under the skin mask, weighted by brightness so that
// dark skin is whitened least.
#pragma once

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// mask: the skin mask of the image's size; degree above 0.
WorkingRgb whiten_skin(const WorkingRgb& image, const FloatGrid& mask, float degree);
// The same pixels written over the image itself: no second full-size image is allocated.
void whiten_skin_in_place(WorkingRgb& image, const FloatGrid& mask, float degree);

}  // namespace engine
