// The packed 8-bit RGB image that the JPEG paths and the colour conversions exchange.
#pragma once

#include <cstdint>
#include <vector>

#include "image/decoded_image.h"

namespace engine {

// width × height × 3 bytes R, G, B, row-major, rows back to back.
struct Rgb8Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

// A copy whose buffer, when large, is faulted in as huge pages and filled by several tasks of the
// data-parallel pool: a plain copy of a photo faults in small pages in one thread, several times slower.
Rgb8Image copy_rgb8(const Rgb8Image& image);

// Hands the bytes over as a DecodedImage of layout RGB8.
DecodedImage to_decoded_image(Rgb8Image&& image);

// Any layout to 8-bit RGB: alpha dropped, wider samples reduced to 8 bits, grey replicated.
// Moves the bytes when the image already is RGB8.
Rgb8Image to_rgb8(DecodedImage&& image);
Rgb8Image to_rgb8(const DecodedImage& image);

}  // namespace engine
