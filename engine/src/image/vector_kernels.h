// What the 256-bit vector kernels beside the plain loops ask of the processor and of the image.
#pragma once

#include <cstddef>
#include <limits>

#include "image/rgb8_image.h"

namespace engine {

// Whether this processor runs AVX2 code.
inline bool cpu_runs_avx2() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Byte offsets within the image must fit 32-bit gather indices, with a row to spare.
inline bool fits_gather_offsets(const Rgb8Image& image) {
  return image.pixels.size() + size_t{image.width} * 3 < size_t{std::numeric_limits<int>::max()};
}

}  // namespace engine
