// Small generated inputs of the colour-grading tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/working_rgb.h"

namespace engine::testing {

// Deterministic pseudo-random values in [low, high).
inline std::vector<float> noise_plane(std::size_t count, uint32_t seed, float low = 0.0f, float high = 1.0f) {
  std::vector<float> plane(count);
  uint32_t state = seed * 2654435761u + 12345u;
  for (float& v : plane) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same sequence on every run. The
    // shift below keeps the upper 24 bits, which a float holds exactly: the largest fraction is
    // (2^24 - 1) / 2^24, still under 1.
    state = state * 1664525u + 1013904223u;
    v = low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  return plane;
}

inline WorkingRgb noise_image(uint32_t width, uint32_t height, uint32_t seed, float high = 1.0f) {
  // The width is widened first, so the count is not formed in 32 bits.
  return {noise_plane(std::size_t{width} * height * 3, seed, 0.0f, high), width, height};
}

inline WorkingRgb flat_image(uint32_t width, uint32_t height, Rgb3f pixel) {
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3), width, height};
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = pixel[i % 3];
  return image;
}

inline Rgb3f pixel_at(const WorkingRgb& image, std::size_t x, std::size_t y) {
  // There is no range check: x and y must lie inside the image.
  const std::size_t i = 3 * (y * image.width + x);
  return {image.data[i], image.data[i + 1], image.data[i + 2]};
}

// The window mean computed directly, as the reference.
inline float direct_window_mean(const std::vector<float>& map, int w, int h, int x, int y, int r) {
  double sum = 0.0;
  int n = 0;
  // Clipping shrinks the window at the borders and n follows it: radius 1 at a corner averages 4
  // samples, not 9. The position must lie inside the map for n to be above 0.
  for (int yy = std::max(y - r, 0); yy <= std::min(y + r, h - 1); ++yy) {
    for (int xx = std::max(x - r, 0); xx <= std::min(x + r, w - 1); ++xx) {
      sum += map[yy * w + xx];
      ++n;
    }
  }
  return static_cast<float>(sum / n);
}

}  // namespace engine::testing
