// The preview buffer the single-model tools answer with: width and height as little-endian 32-bit values,
// then the pixels as opaque RGBA, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

std::vector<uint8_t> rgba_preview_buffer(const Rgb8Image& image);

}  // namespace engine
