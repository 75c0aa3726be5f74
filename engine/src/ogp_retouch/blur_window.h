// An exact Gaussian blur of any window of an RGB region: the same bytes as blurring the whole region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

// A rectangle of RGB pixels inside a larger image: pixel (x, y) at origin + y · row_bytes + 3 · x.
struct RegionView {
  const uint8_t* origin;
  size_t row_bytes;
  int64_t width, height;
};

RegionView whole_image_view(const Rgb8Image& image);

// Pixels of a region whose blurred values are wanted: columns x0..x1, rows y0..y1, ends exclusive.
struct BlurWindow {
  int64_t x0, x1, y0, y1;
};

// The normalised kernel for sigma over the region (taps that would reach past it folded into the outermost);
// {1} when sigma is not above 0.
std::vector<float> blur_weights(float sigma, const RegionView& region);

// The window's blurred RGB values exactly as a blur of the whole region gives them: taps beyond the region read
// its edge pixels, each pass is truncated to bytes, and every sum adds w[k] × sample over k in ascending order.
// Only the rows the vertical taps reach are filtered horizontally, along whole window rows so that the sums
// vectorise.
std::vector<uint8_t> blur_window(const RegionView& region, std::span<const float> weights, BlurWindow window);

}  // namespace engine
