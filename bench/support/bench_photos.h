// Synthetic photos: generated, so that the benchmarks need no photo files, and repeatable, so that every
// run measures the same pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"
#include "image/working_rgb.h"

namespace bench {

// Marsaglia's xorshift32: cheap noise that is the same on every machine.
class XorShift32 {
 public:
  explicit XorShift32(uint32_t state) : state_(state) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  uint32_t state_;
};

// Smooth light with textures of several scales, noise and hard edges, shifted by `seed`: it compresses like a
// camera photo (about 3 bits a pixel at quality 92).
engine::Rgb8Image detailed_photo(uint32_t width, uint32_t height, uint32_t seed);
// The same photo in linear light (each value ^2.2), as the working image holds it.
engine::WorkingRgb linear_detailed_photo(uint32_t width, uint32_t height, uint32_t seed);

// Copy `index` of a photo of real people, so that files made from one photo differ as a shoot's frames do:
// mirrored when the index is odd, and one per cent darker for each further pair of indices (at most 40 %).
engine::Rgb8Image shot_of(const engine::Rgb8Image& photo, int index);

// Where the contract detector is to find a face: the bright red disc it reports.
struct FaceDisc {
  float centre_x;
  float centre_y;
  float radius;
};

// Noise over a background, with the face disc on top. `background(x, y, noise)` gives a pixel's R, G, B before
// the cast to 8 bits (noise runs from 0 to 23); `variant` varies the noise from photo to photo.
template <class Background>
engine::Rgb8Image face_disc_photo(uint32_t width, uint32_t height, uint32_t variant, FaceDisc disc,
                                  Background background) {
  engine::Rgb8Image rgb{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  XorShift32 random(12345u + variant);
  const float radius_squared = disc.radius * disc.radius;
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const int noise = static_cast<int>(random.next() % 24);
      const float dx = static_cast<float>(x) - disc.centre_x;
      const float dy = static_cast<float>(y) - disc.centre_y;
      const std::array<int, 3> colour =
          dx * dx + dy * dy < radius_squared ? std::array<int, 3>{240, 40 + noise, 30} : background(x, y, noise);
      for (const int channel : colour) rgb.pixels[i++] = static_cast<uint8_t>(channel);
    }
  }
  return rgb;
}

}  // namespace bench
