/*
 * Makes grey photos, compares images by their squared difference, and encodes images into a test's
 * folder.
 */
#include "pdf_export/image_to_pdf_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

double psnr(const Rgb8Image& image, const Rgb8Image& reference) {
  // A size mismatch fails the test but does not end the function, so the loop runs over the
  // shorter length to stay in range.
  EXPECT_EQ(image.pixels.size(), reference.pixels.size());
  const size_t samples = std::min(image.pixels.size(), reference.pixels.size());
  double squared = 0;
  for (size_t i = 0; i < samples; ++i) {
    const double difference = static_cast<double>(int{image.pixels[i]} - int{reference.pixels[i]});
    squared += difference * difference;
  }
  // The floor of 1e-9 avoids a division by zero: identical images give a large finite value, about
  // 142.9 dB for three samples.
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / std::max(squared, 1e-9));
}

std::string write_jpeg_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  return folder.write(name, tj_encode(image, 0, 95));
}

std::string write_png_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image) {
  return folder.write(name, encode_png(image));
}

}  // namespace engine::testing
