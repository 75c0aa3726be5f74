#include "ogp_ai_repaint/ai_upload_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ogp_ai_repaint/ai_patch_resize.h"

namespace engine {
namespace {

constexpr uint32_t kMaskChannels = 4;

// Pixel centres mapped back to the covering source pixel.
RgbaMask nearest_mask(const RgbaMask& mask, uint32_t width, uint32_t height) {
  RgbaMask out{width, height, std::vector<uint8_t>(size_t{width} * height * kMaskChannels)};
  std::vector<uint32_t> columns(width);
  for (uint32_t x = 0; x < width; ++x) {
    columns[x] = std::min(static_cast<uint32_t>((x + 0.5) * mask.width / width), mask.width - 1);
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sy = std::min(static_cast<uint32_t>((y + 0.5) * mask.height / height), mask.height - 1);
    const uint8_t* src = mask.pixels.data() + size_t{sy} * mask.width * kMaskChannels;
    uint8_t* dst = out.pixels.data() + size_t{y} * width * kMaskChannels;
    for (uint32_t x = 0; x < width; ++x) std::memcpy(dst + x * kMaskChannels, src + columns[x] * kMaskChannels, 4);
  }
  return out;
}

uint32_t fitted_mask_side(uint32_t side, double scale) {
  return std::max(static_cast<uint32_t>(std::round(side * scale)), 1u);
}

}  // namespace

RgbaMask selection_mask(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  RgbaMask mask{width, height, std::vector<uint8_t>(size_t{width} * height * kMaskChannels, 0)};
  for (size_t i = 3; i < mask.pixels.size(); i += kMaskChannels) mask.pixels[i] = 255;
  const uint32_t x_end = x < width ? x + std::min(w, width - x) : x;
  const uint32_t y_end = y < height ? y + std::min(h, height - y) : y;
  for (uint32_t row = y; row < y_end; ++row) {
    for (uint32_t column = x; column < x_end; ++column) {
      mask.pixels[(size_t{row} * width + column) * kMaskChannels + 3] = 0;
    }
  }
  return mask;
}

RgbaMask scale_mask_to(const RgbaMask& mask, uint32_t width, uint32_t height) {
  if (mask.width == width && mask.height == height) return mask;
  if (width % mask.width == 0 && height % mask.height == 0 && width / mask.width == height / mask.height) {
    return {width, height, repeat_pixels(mask.pixels, mask.width, mask.height, kMaskChannels, width / mask.width)};
  }
  const double s = std::min(static_cast<double>(width) / mask.width, static_cast<double>(height) / mask.height);
  const RgbaMask fitted = nearest_mask(mask, fitted_mask_side(mask.width, s), fitted_mask_side(mask.height, s));
  if (fitted.width == width && fitted.height == height) return fitted;
  return {width, height,
          pad_pixels_to_size(fitted.pixels, fitted.width, fitted.height, kMaskChannels, width, height)};
}

}  // namespace engine
