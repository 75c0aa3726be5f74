// Mapping a per-pixel kernel over the rows of a working image on the data-parallel pool: each row is one
// task writing only its own pixels, so results do not depend on the thread count. The new image is
// zeroed before the rows run, on the calling thread: in huge pages, which fault in far faster.
#pragma once

#include <cstddef>

#include "image/float_grid.h"
#include "image/grid_parallel.h"
#include "image/working_rgb.h"
#include "runtime/huge_pages.h"

namespace engine {

// A new image whose pixel i is fn(pixel, i).
template <class Fn>
WorkingRgb map_working_pixels(const WorkingRgb& image, Fn&& fn) {
  WorkingRgb out{zeroed_vector<float>(image.data.size()), image.width, image.height};
  grid_for_each_row(image.height, [&](std::size_t y) {
    const std::size_t first = y * image.width;
    for (std::size_t i = first; i < first + image.width; ++i) {
      const float* p = image.data.data() + i * 3;
      const Rgb3f mapped = fn(Rgb3f{p[0], p[1], p[2]}, i);
      std::copy(mapped.begin(), mapped.end(), out.data.begin() + static_cast<std::ptrdiff_t>(i * 3));
    }
  });
  return out;
}

// Pixel i of the image rewritten in place as fn(pixel, i), for kernels that read nothing but their own pixel.
template <class Fn>
void update_working_pixels(WorkingRgb& image, Fn&& fn) {
  grid_for_each_row(image.height, [&](std::size_t y) {
    const std::size_t first = y * image.width;
    for (std::size_t i = first; i < first + image.width; ++i) {
      float* p = image.data.data() + i * 3;
      const Rgb3f mapped = fn(Rgb3f{p[0], p[1], p[2]}, i);
      std::copy(mapped.begin(), mapped.end(), p);
    }
  });
}

// A grid of the image's size whose element i is fn(pixel, i).
template <class Fn>
FloatGrid map_working_pixels_to_grid(const WorkingRgb& image, Fn&& fn) {
  FloatGrid out(image.height, image.width);
  grid_for_each_row(image.height, [&](std::size_t y) {
    const std::size_t first = y * image.width;
    for (std::size_t i = first; i < first + image.width; ++i) {
      const float* p = image.data.data() + i * 3;
      out.values[i] = fn(Rgb3f{p[0], p[1], p[2]}, i);
    }
  });
  return out;
}

}  // namespace engine
