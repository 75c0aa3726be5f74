// The grading's data-parallel loops. Each index is computed by itself and sums never cross a chunk, so
// the results do not depend on how many threads the pool has.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "image/grid_parallel.h"
#include "image/working_rgb.h"
#include "runtime/huge_pages.h"

namespace engine {

// fn(index) for every element in [0, count).
template <class Fn>
void grading_for_each_index(std::size_t count, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 4096),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) fn(i);
                    });
}

// fn(begin, end) over runs of at most `run` consecutive indices covering [0, count), for loops that work on
// a run at a time in scratch space of that size.
template <class Fn>
void grading_for_each_run(std::size_t count, std::size_t run, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 4096),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t begin = range.begin(); begin < range.end(); begin += run) {
                        fn(begin, std::min(begin + run, range.end()));
                      }
                    });
}

// fn(pixel, x, y) rewrites each interleaved pixel of the image in place.
template <class Fn>
void grading_update_pixels(WorkingRgb& image, Fn&& fn) {
  const uint32_t width = image.width;
  grid_for_each_row(image.height, [&](std::size_t y) {
    float* row = image.data.data() + y * width * 3;
    for (uint32_t x = 0; x < width; ++x) fn(row + std::size_t{x} * 3, x, static_cast<uint32_t>(y));
  });
}

// A copy of the image in which fn(pixel, x, y) rewrites each interleaved pixel in place.
template <class Fn>
WorkingRgb grading_map_pixels(const WorkingRgb& image, Fn&& fn) {
  WorkingRgb out{advised_copy(image.data), image.width, image.height};
  grading_update_pixels(out, std::forward<Fn>(fn));
  return out;
}

}  // namespace engine
