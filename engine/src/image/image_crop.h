// Cutting a rectangle out of a decoded image.
#pragma once

#include <cstdint>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"

namespace engine {

// The rectangle clipped to the image (it may come out empty); the layout is kept.
DecodedImage crop_image(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
Rgb8Image crop_rgb8(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

}  // namespace engine
