// Gray (luma) copies of a photo at a bounded size, the input of the sharpness, exposure and hash measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/decoded_image.h"

namespace engine {

// BT.601 luma on the 0..255 scale, one value per pixel, row-major. Empty with width and height 0: no image.
struct GrayImage {
  std::vector<float> values;
  size_t width = 0;
  size_t height = 0;

  // At least 3 × 3 and holding exactly width × height values.
  bool measurable() const;
  bool operator==(const GrayImage&) const = default;
};

// The image resampled to exactly width × height with a triangle filter, taken to 8-bit RGBA, and its luma
// 0.299 R + 0.587 G + 0.114 B per pixel. Empty when the image or the size is empty.
std::vector<float> resized_luma(const DecodedImage& image, uint32_t width, uint32_t height);

// A gray copy whose long side is target_side, but enlarged at most max(sqrt(target_side), 2) times; each side
// 1..8192. The empty GrayImage for an empty image.
GrayImage resize_gray(const DecodedImage& image, uint32_t target_side);

}  // namespace engine
