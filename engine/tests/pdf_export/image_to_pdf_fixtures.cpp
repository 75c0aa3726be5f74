#include "pdf_export/image_to_pdf_fixtures.h"

#include "support/jpeg_test_images.h"

namespace engine::testing {

Rgb8Image grey_noise_image(uint32_t width, uint32_t height, uint32_t seed) {
  Rgb8Image image = noise_image(width, height, seed);
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    image.pixels[i + 1] = image.pixels[i];
    image.pixels[i + 2] = image.pixels[i];
  }
  return image;
}

std::string write_jpeg_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  return folder.write(name, tj_encode(image, 0, 95));
}

std::string write_png_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  return folder.write(name, encode_png(image));
}

}  // namespace engine::testing
