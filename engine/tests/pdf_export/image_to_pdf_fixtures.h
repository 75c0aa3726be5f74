// Photos for the images-to-PDF tests, written into a test's folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/rgb8_image.h"
#include "support/image_fixtures.h"

namespace engine::testing {

// Noise over a gradient with the three channels equal in every pixel.
Rgb8Image grey_noise_image(uint32_t width, uint32_t height, uint32_t seed);

// Peak signal-to-noise ratio in dB of `image` against `reference` of the same size, over all channels.
double psnr(const Rgb8Image& image, const Rgb8Image& reference);

// A 4:4:4 JPEG of quality 95, or a PNG; returns the file's path.
std::string write_jpeg_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image);
std::string write_png_photo(const TempFolder& folder, std::string_view name, const Rgb8Image& image);

}  // namespace engine::testing
