// Skin whitening: linear sRGB raised towards white under the skin mask, weighted by brightness so that
// dark skin is whitened least.
#pragma once

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// mask: the skin mask of the image's size; degree above 0.
WorkingRgb whiten_skin(const WorkingRgb& image, const FloatGrid& mask, float degree);

}  // namespace engine
