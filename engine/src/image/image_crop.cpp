/*
 * Cuts a rectangle out of interleaved pixel rows. Both public functions first clip the request to
 * the image, then hand the clipped rectangle to one row-copying template, which relies on that and
 * checks no bounds itself.
 */
#include "image/image_crop.h"

#include <algorithm>
#include <span>
#include <vector>

namespace engine {
namespace {

struct Clipped {
  uint32_t x;
  uint32_t y;
  uint32_t width;
  uint32_t height;
};

Clipped clip(uint32_t image_width, uint32_t image_height, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // Clamping the corner first keeps the subtractions below from wrapping round, and x + width is
  // never formed, so it cannot overflow. In an image 100 wide, x 90 with width 20 gives 10
  // columns; x 120 becomes 100 and gives none.
  const uint32_t x0 = std::min(x, image_width);
  const uint32_t y0 = std::min(y, image_height);
  return {x0, y0, std::min(width, image_width - x0), std::min(height, image_height - y0)};
}

// Needs rows of exactly image_width × channels samples, with no padding between them.
template <class Sample>
std::vector<Sample> copy_rows(const std::vector<Sample>& samples, uint32_t image_width, uint32_t channels,
                              const Clipped& c) {
  std::vector<Sample> out(static_cast<size_t>(c.width) * c.height * channels);
  const size_t row_in = static_cast<size_t>(image_width) * channels;
  const size_t row_out = static_cast<size_t>(c.width) * channels;
  for (uint32_t row = 0; row < c.height; ++row) {
    const auto from =
        samples.begin() + static_cast<ptrdiff_t>((c.y + row) * row_in + static_cast<size_t>(c.x) * channels);
    std::copy(from, from + static_cast<ptrdiff_t>(row_out), out.begin() + static_cast<ptrdiff_t>(row * row_out));
  }
  return out;
}

}  // namespace

DecodedImage crop_image(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  const Clipped c = clip(image.width, image.height, x, y, width, height);
  const uint32_t channels = image.channels();
  PixelSamples pixels = std::visit(
      [&](const auto& samples) -> PixelSamples { return copy_rows(samples, image.width, channels, c); }, image.pixels);
  return DecodedImage{c.width, c.height, image.layout, std::move(pixels)};
}

Rgb8Image crop_rgb8(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  const Clipped c = clip(image.width, image.height, x, y, width, height);
  return Rgb8Image{c.width, c.height, copy_rows(image.pixels, image.width, 3, c)};
}

}  // namespace engine
