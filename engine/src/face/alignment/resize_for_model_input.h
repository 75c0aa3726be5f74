// Resampling of 8-bit RGB pixels straight into float pixels, the input form of the face models.
#pragma once

#include <cstdint>

#include "image/decoded_image.h"
#include "image/resample.h"
#include "image/rgb8_image.h"

namespace engine {

// An RGBA32F image of width × height: R, G, B are byte / 255 resampled with `filter` (vertical pass, then
// horizontal), alpha 1. No byte image is made on the way.
DecodedImage resize_for_model_input(const Rgb8Image& image, uint32_t width, uint32_t height, ResampleFilter filter);

}  // namespace engine
