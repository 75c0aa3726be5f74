// The soft skin mask of the working image from the skin model's stored output.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/float_grid.h"
#include "portrait_retouching/shared/float_nd_array.h"

namespace engine {

// The first plane of a 2-, 3- or 4-dimensional output as a dense grid; other shapes, and outputs without
// a plane to read, give "不支持的mask形状: [d0, d1, …]".
std::expected<FloatGrid, std::string> mask_to_2d(const FloatNdArray& output);

// The plane blurred at the model's resolution (box size 7) and, when its size differs from the image,
// sampled bilinearly to height × width with values read as 0..1 (above 1 means 0..255) and clamped.
std::expected<FloatGrid, std::string> skin_mask_from_segmentation(const FloatNdArray& output, uint32_t width,
                                                                  uint32_t height);

}  // namespace engine
