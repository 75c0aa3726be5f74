/*
 * Builds RGB8 photos in memory for tests, from a function of the pixel's position or from one flat
 * colour. The checker and the ramp only supply a formula; gray_photo sizes the buffer and writes
 * three equal interleaved samples a pixel, row after row.
 */
#include "smart_pick/smart_pick_images.h"

namespace engine::testing {

DecodedImage gray_photo(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t, uint32_t)>& value) {
  DecodedImage image{width, height, PixelLayout::RGB8, std::vector<uint8_t>(size_t{width} * height * 3)};
  auto& samples = image.u8();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The size_t cast widens the product before it can wrap at 32 bits.
      const size_t at = (size_t{y} * width + x) * 3;
      samples[at] = samples[at + 1] = samples[at + 2] = value(x, y);
    }
  }
  return image;
}

DecodedImage solid_photo(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  DecodedImage image{width, height, PixelLayout::RGB8, std::vector<uint8_t>(size_t{width} * height * 3)};
  auto& samples = image.u8();
  for (size_t i = 0; i < samples.size(); i += 3) {
    samples[i] = r;
    samples[i + 1] = g;
    samples[i + 2] = b;
  }
  return image;
}

DecodedImage checker_photo(uint32_t width, uint32_t height, uint32_t cell) {
  return gray_photo(width, height, [cell](uint32_t x, uint32_t y) -> uint8_t {
    // `cell` must not be 0, since it divides. With 2, row 0 runs 0, 0, 255, 255, 0.
    return ((x / cell + y / cell) % 2) == 0 ? 0 : 255;
  });
}

DecodedImage ramp_photo(uint32_t width, uint32_t height) {
  return gray_photo(width, height, [width](uint32_t x, uint32_t) {
    // Width 5 gives 0, 63, 127, 191, 255; width 1 is kept from dividing by zero.
    return static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
  });
}

}  // namespace engine::testing
