// Skin brightening: bright skin lifted in value under the smoothed skin mask, then a soft sheen where the
// brightened skin is brightest.
#pragma once

#include <cstddef>
#include <utility>

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// The size (rows, columns) at which the highlight map is blurred: the image's, or 800 on the longer side.
std::pair<std::size_t, std::size_t> highlight_blur_size(std::size_t width, std::size_t height);

// The highlight weight map of a brightened image, blurred at highlight_blur_size and scaled back.
FloatGrid blurred_highlight_map(const WorkingRgb& brightened, const FloatGrid& smoothed_mask);

// mask: the skin mask of the image's size; degree above 0.
WorkingRgb brighten_skin(const WorkingRgb& image, FloatGrid mask, float degree);

}  // namespace engine
