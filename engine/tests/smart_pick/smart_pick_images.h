// Small photos for the smart-pick tests, made pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>

#include "image/decoded_image.h"

namespace engine::testing {

// An RGB8 photo whose pixel (x, y) is gray at value(x, y).
DecodedImage gray_photo(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t, uint32_t)>& value);
DecodedImage solid_photo(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);
// Gray 0/255 squares of `cell` pixels: as sharp as a photo gets.
DecodedImage checker_photo(uint32_t width, uint32_t height, uint32_t cell);
// A horizontal ramp from 0 to 255: smooth, with no edges at all.
DecodedImage ramp_photo(uint32_t width, uint32_t height);

}  // namespace engine::testing
