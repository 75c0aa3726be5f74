// The ImageNet normalisation that the eye-state, face-parsing and saliency models expect of their 8-bit
// RGB input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

inline constexpr std::array<float, 3> kImageNetMean{0.485f, 0.456f, 0.406f};
inline constexpr std::array<float, 3> kImageNetStd{0.229f, 0.224f, 0.225f};

// (value / 255 − mean) / std of the channel (0 R, 1 G, 2 B).
inline float imagenet_normalised(uint8_t value, size_t channel) {
  return (static_cast<float>(value) / 255.0f - kImageNetMean[channel]) / kImageNetStd[channel];
}

// The image as three planes R, G, B of normalised values, each width × height, rows from the top.
std::vector<float> imagenet_planar_tensor(const Rgb8Image& image);

}  // namespace engine
