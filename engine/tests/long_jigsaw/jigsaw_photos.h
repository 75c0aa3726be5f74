// Photos for the long jigsaw tests: solid colours and four-colour quadrants written as lossless PNG files,
// and the items that name them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bridge/records/image_tools.h"
#include "image/rgb8_image.h"
#include "support/image_fixtures.h"
#include "support/jpeg_test_images.h"

namespace engine::testing {

// Top left, top right, bottom left, bottom right; the splits at width / 2 and height / 2.
Rgb8Image quadrant_image(uint32_t width, uint32_t height, const std::array<Rgb, 4>& colours);
Rgb8Image solid_image(uint32_t width, uint32_t height, Rgb colour);

// The image as a PNG in the folder, its item carrying the size.
bridge::LongJigsawExportItem png_item(const TempFolder& folder, std::string_view name, const Rgb8Image& image);

// An item whose size is given but whose file is not read.
bridge::LongJigsawExportItem sized_item(uint32_t width, uint32_t height);

// Whether the pixel at (x, y) lies within `tolerance` of the colour.
bool pixel_near(const Rgb8Image& image, uint32_t x, uint32_t y, Rgb colour, int tolerance);

}  // namespace engine::testing
