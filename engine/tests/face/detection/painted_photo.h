// Black photos with white or grey blocks, which the generated contract detector reports as faces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

inline Rgb8Image black(uint32_t w, uint32_t h) { return Rgb8Image{w, h, std::vector<uint8_t>(size_t(w) * h * 3, 0)}; }

// Every channel of the block set to `level`: the contract detector scores a cell the block covers
// 2 × level / 255 − 1.
inline void paint_grey(Rgb8Image& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t level) {
  for (uint32_t r = y; r < y + h; ++r) {
    std::fill_n(image.pixels.begin() + (size_t(r) * image.width + x) * 3, size_t(w) * 3, level);
  }
}

inline void paint_white(Rgb8Image& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  paint_grey(image, x, y, w, h, 255);
}

inline bool contains_point(const FaceBox& b, float x, float y) {
  return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
}

}  // namespace engine::testing
