// Row loops of the colour passes on the data-parallel pool. Every row is computed by one task from the
// pass's input alone, so the result does not depend on the thread count.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>

#include "image/working_rgb.h"

namespace engine {

// fn(y) for every row y of a height-row image.
template <class Fn>
void for_each_color_row(uint32_t height, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, height), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) fn(y);
  });
}

// A copy of the image in which fn(pixel, x, y) rewrites each interleaved pixel in place.
template <class Fn>
WorkingRgb map_color_pixels(const WorkingRgb& image, Fn&& fn) {
  WorkingRgb out = image;
  const uint32_t width = image.width;
  for_each_color_row(image.height, [&](uint32_t y) {
    float* row = out.data.data() + size_t{y} * width * 3;
    for (uint32_t x = 0; x < width; ++x) fn(row + size_t{x} * 3, x, y);
  });
  return out;
}

}  // namespace engine
