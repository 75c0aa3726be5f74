#include "image/rgb8_image.h"

#include "image/pixel_convert.h"
#include "runtime/huge_pages.h"

namespace engine {

DecodedImage to_decoded_image(Rgb8Image&& image) {
  return DecodedImage{image.width, image.height, PixelLayout::RGB8, std::move(image.pixels)};
}

Rgb8Image to_rgb8(DecodedImage&& image) {
  if (image.layout == PixelLayout::RGB8) return Rgb8Image{image.width, image.height, std::move(image.u8())};
  return to_rgb8(static_cast<const DecodedImage&>(image));
}

Rgb8Image copy_rgb8(const Rgb8Image& image) { return Rgb8Image{image.width, image.height, advised_copy(image.pixels)}; }

Rgb8Image to_rgb8(const DecodedImage& image) {
  DecodedImage rgb = convert_layout(image, PixelLayout::RGB8);
  return Rgb8Image{rgb.width, rgb.height, std::move(rgb.u8())};
}

}  // namespace engine
