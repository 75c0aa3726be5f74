/*
 * Widens 8-bit RGB to float RGBA by way of DecodedImage and convert_layout.
 */
#include "image/rgb8_to_rgba_f32.h"

#include "image/pixel_convert.h"

namespace engine {

DecodedImage convert_rgb8_image(const Rgb8Image& image) {
  // The explicit copy leaves the caller's image intact, since to_decoded_image takes over the
  // bytes it is given.
  return convert_layout(to_decoded_image(Rgb8Image(image)), PixelLayout::RGBA32F);
}

}  // namespace engine
