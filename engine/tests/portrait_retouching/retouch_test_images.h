// Small images for the retouch tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"

namespace engine::testing {

// Every channel of every pixel at `level`.
inline Rgb8Image flat_rgb8(uint32_t width, uint32_t height, uint8_t level) {
  return {width, height, std::vector<uint8_t>(std::size_t{width} * height * 3, level)};
}

}  // namespace engine::testing
