// 8-bit RGB pixels as RGBA floats, the form the face refinement works in.
#pragma once

#include "image/decoded_image.h"
#include "image/rgb8_image.h"

namespace engine {

// Same size, layout RGBA32F: each of R, G, B is byte / 255, alpha 1.
DecodedImage convert_rgb8_image(const Rgb8Image& image);

}  // namespace engine
