/*
 * Packs an RGB image into one byte buffer: an eight-byte size header, then four bytes a pixel with
 * alpha 255.
 */
#include "image/rgba_preview_buffer.h"

#include <cstddef>

namespace engine {

std::vector<uint8_t> rgba_preview_buffer(const Rgb8Image& image) {
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> out(8 + pixels * 4);
  for (size_t i = 0; i < 4; ++i) {
    // Least byte first whatever the host's order: width 1920 (0x780) gives 80 07 00 00.
    out[i] = static_cast<uint8_t>(image.width >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(image.height >> (8 * i));
  }
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = out.data() + 8 + i * 4;
    p[0] = image.pixels[i * 3];
    p[1] = image.pixels[i * 3 + 1];
    p[2] = image.pixels[i * 3 + 2];
    p[3] = 255;
  }
  return out;
}

}  // namespace engine
