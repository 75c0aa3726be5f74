/*
 * Computes repeatable test pictures and varies them. detailed_photo derives 8-bit RGB from the
 * size and seed alone, linear_detailed_photo turns those same pixels into floats, and shot_of
 * makes further frames from a picture already held.
 */
#include "support/bench_photos.h"

#include <algorithm>
#include <cmath>

namespace bench {

engine::WorkingRgb linear_detailed_photo(uint32_t width, uint32_t height, uint32_t seed) {
  const engine::Rgb8Image photo = detailed_photo(width, height, seed);
  engine::WorkingRgb image{std::vector<float>(photo.pixels.size()), width, height};
  for (size_t i = 0; i < photo.pixels.size(); ++i) image.data[i] = std::pow(photo.pixels[i] / 255.0f, 2.2f);
  return image;
}

engine::Rgb8Image detailed_photo(uint32_t width, uint32_t height, uint32_t seed) {
  engine::Rgb8Image rgb{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  XorShift32 random(12345 + seed * 7919);
  const double phase = seed * 0.7;
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The low five bits are 0 to 31, so the noise runs from -16 to 15.
      const double noise = static_cast<double>(random.next() & 0x1F) - 16;
      const double light = 110 + 70 * std::sin(x * 0.0011 + phase) * std::cos(y * 0.0017);
      const double texture = 18 * std::sin(x * 0.21 + 3 * std::sin(y * 0.05)) + 9 * std::cos(y * 0.37 + x * 0.013);
      // Integer division cuts the picture into tiles of 700 by 500, and one tile in three along a
      // row or column is raised by 35.
      const double edge = ((x / 700 + y / 500 + seed) % 3 == 0) ? 35 : 0;
      const double base = light + texture + edge + noise;
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base + 20, 0.0, 255.0));
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base - 5 + 10 * std::sin(y * 0.003), 0.0, 255.0));
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base - 25 + edge * 0.5, 0.0, 255.0));
    }
  }
  return rgb;
}

engine::Rgb8Image shot_of(const engine::Rgb8Image& photo, int index) {
  engine::Rgb8Image shot = photo;
  // Indices 6 and 7 both halve to 3 and get 0.97; from 80 on the light stays at 0.6.
  const float light = 1.0f - 0.01f * static_cast<float>(std::min(std::max(index, 0) / 2, 40));
  for (uint8_t& value : shot.pixels) value = static_cast<uint8_t>(std::lround(static_cast<float>(value) * light));
  // A width of 0 must stay out: width - 1 would wrap to 4294967295 and the swaps would leave the
  // buffer.
  if (index % 2 == 1 && shot.width > 1) {
    for (uint32_t y = 0; y < shot.height; ++y) {
      uint8_t* row = shot.pixels.data() + size_t{y} * shot.width * 3;
      for (uint32_t left = 0, right = shot.width - 1; left < right; ++left, --right)
        std::swap_ranges(row + size_t{left} * 3, row + size_t{left} * 3 + 3, row + size_t{right} * 3);
    }
  }
  return shot;
}

}  // namespace bench
